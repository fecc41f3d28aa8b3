#!/usr/bin/env python3
"""Prints one table of the benchmarks: each path's figure, its peers' and the ratio with its spread.

Benchmarks are named "<path>/<who>", "ours" being our routine; a peer's ratio is our speed over
the peer's (above 1: ours is faster). Reads the JSON files of Google Benchmark's --benchmark_out,
which hold every repetition. The figures are medians of the repetitions; a ratio's spread is the
lower and upper quartile of the ratios of every repetition of ours to every repetition of the
peer. A goal is met when the lower quartile reaches it, missed when the upper one does not, and
unclear in between.
"""
import json
import re
import statistics
import sys


class Within(float):
    """A goal of taking at most this many times the peer's time: a least ratio of its inverse."""

    def __new__(cls, times):
        return super().__new__(cls, 1 / times)

    def __init__(self, times):
        self.times = times

    def __str__(self):
        return f"within {self.times:g}x"


# The least ratio each figure must reach against a peer: (path prefix, peer) -> ratio.
GOALS = {
    ("cut_rows.", "simdjson"): 1.0,
    ("whole_job.", "simdjson"): 1.2,
    ("utf8_to_gbk.answer", "iconv"): 4.0,
    ("utf8_to_gbk.half_chinese", "iconv"): 2.0,
    ("gzip_decompress.", "zlib"): 0.8,
    ("http_get_1k.", "curl"): 0.9,
    ("http_body_100m.", "curl"): 0.8,
    ("grid_fill.", "bulk_model"): Within(2),
    ("load.100000_matches", "curl_simdjson"): Within(1.5),
    ("startup.", "minimal_qt"): Within(1.2),
}


# What Google Benchmark appends to a name for a benchmark's settings.
SETTINGS_IN_NAME = r"(/(real_time|manual_time|iterations:\d+|repeats:\d+))+$"


def goal_of(path, peer):
    for (prefix, goal_peer), ratio in GOALS.items():
        if path.startswith(prefix) and peer == goal_peer:
            return ratio
    return None


def goal_text(goal):
    return str(goal) if isinstance(goal, Within) else f"{goal:g}x"


def verdict(goal, low, high):
    if low >= goal:
        return "met"
    return "MISSED" if high < goal else "unclear"


def seconds(run):
    return run["real_time"] * {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1}[run["time_unit"]]


def speed(run):
    """Bytes per second where the benchmark counts bytes, else runs per second."""
    if "bytes_per_second" in run:
        return run["bytes_per_second"]
    return 1 / seconds(run)


def quartiles(values):
    if len(values) == 1:
        return values[0], values[0]
    low, _, high = statistics.quantiles(values, n=4, method="inclusive")
    return low, high


# The most that the load may raise the peak resident size above the idle window, in answers.
LOAD_MEMORY_GOAL = 3.0


def read_results(paths):
    """Each benchmark's repetitions, by path and then by who ran, and the runs' contexts."""
    runs = {}
    context = {}
    for path in paths:
        with open(path) as file:
            text = file.read()
        # A program whose benchmarks a --benchmark_filter left out writes an empty file.
        if not text.strip():
            continue
        results = json.loads(text)
        context.update(results.get("context", {}))
        for run in results.get("benchmarks", []):
            if run.get("run_type") != "iteration" or "error_occurred" in run:
                continue
            bench_path, _, who = re.sub(SETTINGS_IN_NAME, "", run["run_name"]).rpartition("/")
            runs.setdefault(bench_path, {}).setdefault(who, []).append(run)
    return runs, context


def shown(runs):
    """The median speed, as MB/s or as runs per second."""
    median = statistics.median(speed(run) for run in runs)
    return f"{median / 1e6:,.0f} MB/s" if "bytes_per_second" in runs[0] else f"{median:,.1f} 1/s"


def per_row_table(runs):
    """The loads' time per row, from each run's "rows" counter, and how it grows with the rows."""
    loads = {path: by_who for path, by_who in runs.items() if path.startswith("load.")}
    if not loads:
        return
    print()
    print("| load | who | time per row | against the smallest load |")
    print("|---|---|---|---|")
    smallest = {}
    for path, by_who in sorted(loads.items(), key=lambda item: item[1]["ours"][0]["rows"]):
        for who, repetitions in sorted(by_who.items(), key=lambda item: item[0] != "ours"):
            per_row = statistics.median(seconds(run) / run["rows"] for run in repetitions)
            first = smallest.setdefault(who, per_row)
            print(f"| {path} | {who} | {per_row * 1e6:.2f} us | {per_row / first:.2f}x |")


def memory_line(context):
    """The load's peak memory above the idle window, as load_bench measured it in fresh processes."""
    if "load_memory.answer" not in context:
        return
    answer = int(context["load_memory.answer"])
    print()
    figures = []
    for who in ("ours", "curl_simdjson"):
        measured = context.get(f"load_memory.{who}", "")
        if not measured:
            figures.append(f"{who}: not measured")
            continue
        times = int(measured) / answer
        judged = ""
        if who == "ours":
            judged = "met" if times <= LOAD_MEMORY_GOAL else "MISSED"
            judged = f" (goal: at most {LOAD_MEMORY_GOAL:g}x, {judged})"
        figures.append(f"{who}: {int(measured) / 1e6:.1f} MB, {times:.2f}x the answer{judged}")
    matches = re.search(r"(\d+)_matches", context["load_memory.path"])
    load = f"{int(matches.group(1)):,}-match load" if matches else context["load_memory.path"]
    print(f"Memory: the {load} ({answer:,}-byte answer) raises the peak resident size above an "
          f"idle window by " + "; ".join(figures) + ".")

def main(paths):
    runs, context = read_results(paths)
    repetitions = max((len(r) for by_who in runs.values() for r in by_who.values()), default=0)
    print(f"{repetitions} repetitions, interleaved")
    print()
    print("| path | ours | peer | peer's | ratio | quartiles | goal |")
    print("|---|---|---|---|---|---|---|")
    for path, by_who in sorted(runs.items()):
        if "ours" not in by_who:
            continue
        ours = [speed(run) for run in by_who["ours"]]
        for who, peer_runs in sorted(by_who.items()):
            if who == "ours":
                continue
            peer = [speed(run) for run in peer_runs]
            ratios = [mine / theirs for mine in ours for theirs in peer]
            ratio = statistics.median(ours) / statistics.median(peer)
            low, high = quartiles(ratios)
            goal = goal_of(path, who)
            judged = "" if goal is None else f"{goal_text(goal)} {verdict(goal, low, high)}"
            print(f"| {path} | {shown(by_who['ours'])} | {who} | {shown(peer_runs)} | "
                  f"{ratio:.2f}x | {low:.2f}-{high:.2f}x | {judged} |")
    per_row_table(runs)
    memory_line(context)


if __name__ == "__main__":
    main(sys.argv[1:])
