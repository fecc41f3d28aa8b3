// The sample service as its user runs it: the program itself, on loopback.
#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The program with `arguments`, its standard output and error read through pipes.
class Service {
  public:
    explicit Service(std::vector<std::string> arguments) {
        int out[2];
        int errors[2];
        EXPECT_EQ(pipe(out), 0);
        EXPECT_EQ(pipe(errors), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
        arguments.insert(arguments.begin(), SAMPLE_SERVICE);
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        EXPECT_EQ(posix_spawn(&pid_, SAMPLE_SERVICE, &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        close(errors[1]);
        out_ = fdopen(out[0], "r");
        errors_ = fdopen(errors[0], "r");
    }
    ~Service() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        std::fclose(out_);
        std::fclose(errors_);
    }
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    /// The next line of its standard output, without the line end; empty at the end.
    std::string output_line() {
        std::string line;
        for (int c; (c = std::fgetc(out_)) != EOF && c != '\n';) {
            line += static_cast<char>(c);
        }
        return line;
    }
    /// Everything it writes to its standard error, once it has ended.
    std::string errors() {
        std::string text;
        for (int c; (c = std::fgetc(errors_)) != EOF;) {
            text += static_cast<char>(c);
        }
        return text;
    }
    /// Its exit status once it has ended; -1 when a signal ended it.
    int exit_status() {
        int status = 0;
        waitpid(std::exchange(pid_, 0), &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void stop() { kill(pid_, SIGTERM); }

  private:
    pid_t pid_ = 0;
    std::FILE* out_ = nullptr;
    std::FILE* errors_ = nullptr;
};

TEST(SampleService, SaysWhatIsWrongWithItsArguments) {
    struct Case {
        std::vector<std::string> arguments;
        std::string errors;
    };
    const std::string usage = "usage: sample-service [--listen ADDRESS:PORT] "
                              "[--schedule-listen ADDRESS:PORT] [--data FOLDER]\n";
    const Case cases[] = {
        {{"--listen", "127.0.0.1:86536"},
         "sample-service: --listen 127.0.0.1:86536: the port is not a number from 0 to 65535\n"},
        {{"--schedule-listen", "127.0.0.2:http"},
         "sample-service: --schedule-listen 127.0.0.2:http: the port is not a number from 0 to "
         "65535\n"},
        {{"--listen", "127.0.0.1"}, "sample-service: --listen 127.0.0.1: not ADDRESS:PORT\n"},
        {{"--listen"}, usage},
        {{"--port", "80"}, usage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        Service service(c.arguments);
        EXPECT_EQ(service.exit_status(), 2);
        EXPECT_EQ(service.errors(), c.errors);
    }
}

// A client of the service's forecast port, which the service prints when it listens.
int connect_to(const std::string& listening) {
    const std::string prefix = "sample service on http://127.0.0.1:";
    EXPECT_TRUE(listening.starts_with(prefix)) << listening;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(std::stoi(listening.substr(prefix.size()))));
    inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    return fd;
}

// A request whose length would wrap the server's position is refused once, and the service goes
// on; it ends cleanly on SIGTERM.
TEST(SampleService, RefusesALyingLengthAndEndsOnSigterm) {
    Service service({"--listen", "127.0.0.1:0", "--schedule-listen", "127.0.0.1:0"});
    const int fd = connect_to(service.output_line());
    const std::string lying = "POST /test/api/data/GetDcMatchForecast HTTP/1.1\r\n"
                              "Content-Length: 18446744073709551527\r\n\r\nHashCode=1";
    ASSERT_EQ(send(fd, lying.data(), lying.size(), MSG_NOSIGNAL), ssize_t(lying.size()));
    std::string answer;
    char buffer[256];
    for (ssize_t got; (got = recv(fd, buffer, sizeof buffer, 0)) > 0;) {
        answer.append(buffer, std::size_t(got));
    }
    close(fd);
    EXPECT_EQ(answer, "HTTP/1.1 413 Content Too Large\r\nConnection: close\r\n"
                      "Content-Length: 0\r\n\r\n");
    service.stop();
    EXPECT_EQ(service.exit_status(), 0);
}

} // namespace
