#!/usr/bin/env python3
"""Prints one table of the benchmark medians: each path's figure, its peers' and the ratio.

Benchmarks are named "<path>/<who>", "ours" being our routine; a peer's ratio is our speed over
the peer's (above 1: ours is faster). Reads the JSON files of Google Benchmark's --benchmark_out.
"""
import json
import re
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
    ("utf8_to_gbk.answer", "iconv"): 4.0,
    ("utf8_to_gbk.half_chinese", "iconv"): 2.0,
    ("gzip_decompress.", "zlib"): 0.8,
    ("http_get_1k.", "curl"): 0.9,
    ("http_body_100m.", "curl"): 0.8,
    ("grid_fill.", "bulk_model"): Within(2),
    ("grid_first_paint.", "10_rows"): Within(1.5),
    ("startup.", "minimal_qt"): Within(1.5),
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


def speed(run):
    """Bytes per second where the benchmark counts bytes, else runs per second."""
    if "bytes_per_second" in run:
        return run["bytes_per_second"], "MB/s", run["bytes_per_second"] / 1e6
    per_second = 1e9 / (run["real_time"] * {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[run["time_unit"]])
    return per_second, "1/s", per_second


def main(paths):
    medians = {}
    for path in paths:
        with open(path) as file:
            text = file.read()
        # A program whose benchmarks a --benchmark_filter left out writes an empty file.
        if not text.strip():
            continue
        for run in json.loads(text).get("benchmarks", []):
            if run.get("aggregate_name") == "median":
                medians[run["run_name"]] = run
    paths_seen = {}
    for name, run in medians.items():
        path, _, who = re.sub(SETTINGS_IN_NAME, "", name).rpartition("/")
        paths_seen.setdefault(path, {})[who] = run
    print(f"| path | ours | peer | peer's | ratio | goal |")
    print(f"|---|---|---|---|---|---|")
    for path, runs in paths_seen.items():
        if "ours" not in runs:
            continue
        ours, unit, shown = speed(runs["ours"])
        for who, run in runs.items():
            if who == "ours":
                continue
            peer, _, peer_shown = speed(run)
            ratio = ours / peer
            goal = goal_of(path, who)
            verdict = "" if goal is None else f"{goal_text(goal)} {'met' if ratio >= goal else 'MISSED'}"
            print(f"| {path} | {shown:,.0f} {unit} | {who} | {peer_shown:,.0f} {unit} | "
                  f"{ratio:.2f}x | {verdict} |")


if __name__ == "__main__":
    main(sys.argv[1:])
