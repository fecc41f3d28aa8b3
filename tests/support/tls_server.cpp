/*
 * Creates a throwaway key and certificate, starts `openssl s_server` as a child process and learns
 * its port from what it prints. The constructor returns early when a step fails, leaving the
 * fields at values the destructor can read as "nothing to undo". The pipe carrying the child's
 * output stays open for the object's life.
 */
#include "tests/support/tls_server.h"

#include <cstdlib>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The first line of `fd` that starts with `prefix`, read until `deadline`; empty when none came.
std::string line_starting_with(int fd, std::string_view prefix,
                               std::chrono::steady_clock::time_point deadline) {
    std::string line;
    while (true) {
        // Worked out again for each byte, so a server that keeps printing cannot stretch the wait
        // past the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd readable{.fd = fd, .events = POLLIN, .revents = 0};
        if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
            return {};
        }
        char c = 0;
        // Reading single bytes keeps the line splitting simple; a return of 0 means the writer has
        // closed its end, as when the server exits early.
        if (read(fd, &c, 1) != 1) {
            return {};
        }
        if (c != '\n') {
            line += c;
        } else if (line.starts_with(prefix)) {
            return line;
        } else {
            line.clear();
        }
    }
}

} // namespace

SelfSignedTlsServer::SelfSignedTlsServer(std::chrono::milliseconds deadline) {
    // Set before the key is made, so the time spent on that shortens the wait for the port.
    const auto until = std::chrono::steady_clock::now() + deadline;
    char dir_template[] = "/tmp/tls_test_XXXXXX";
    if (mkdtemp(dir_template) == nullptr) {
        return;
    }
    dir_ = dir_template;
    std::string key = dir_ / "key.pem";
    std::string cert = dir_ / "cert.pem";
    const std::string make = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 "
                             "-nodes -subj /CN=127.0.0.1 -days 1 -keyout " +
                             key + " -out " + cert + " 2>/dev/null";
    if (std::system(make.c_str()) != 0) {
        return;
    }
    int out[2];
    if (pipe(out) != 0) {
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // Port 0 lets the system pick a free one, which is why the port has to be read back from the
    // output.
    std::vector<std::string> args{"openssl", "s_server", "-key",        key,   "-cert",
                                  cert,      "-accept",  "127.0.0.1:0", "-www"};
    // Points into the strings of `args`, which must stay alive and unchanged until the spawn call
    // returns.
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const int spawned = posix_spawnp(&pid_, "openssl", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's copy closed, the child's exit ends the pipe and the reader stops at once
    // instead of waiting for the deadline.
    close(out[1]);
    output_ = out[0];
    if (spawned != 0) {
        // Marks that there is no child, so the destructor neither signals nor waits.
        pid_ = 0;
        return;
    }
    // The server names its port in its "ACCEPT host:port" line once it listens.
    const std::string line = line_starting_with(output_, "ACCEPT", until);
    const auto colon = line.rfind(':');
    port_ = colon == std::string::npos ? 0 : std::atoi(line.c_str() + colon + 1);
}

SelfSignedTlsServer::~SelfSignedTlsServer() {
    if (pid_ != 0) {
        // The child is ended and reaped before its key and certificate files are removed.
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    if (output_ != -1) {
        close(output_);
    }
    if (!dir_.empty()) {
        std::filesystem::remove_all(dir_);
    }
}
