#pragma once
// A program run by a test with its standard input and output on pipes: the test writes lines to
// it and reads what it printed, each wait bounded by a deadline. A child still running when the
// object goes is killed, so a failing test leaves no process behind.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace gctest {

class ChildProcess {
public:
    // Runs `program` with `args` (argv[1...]); stderr goes where the test's goes.
    ChildProcess(const std::string& program, const std::vector<std::string>& args)
    {
        int in[2];
        int out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0)
            throw std::runtime_error("pipe failed");
        pid_ = ::fork();
        if (pid_ < 0)
            throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            ::dup2(in[0], STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            ::close(in[0]);
            ::close(in[1]);
            ::close(out[0]);
            ::close(out[1]);
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(program.c_str()));
            for (const std::string& arg : args)
                argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        input_ = in[1];
        output_ = out[0];
        ::signal(SIGPIPE, SIG_IGN);
    }
    ~ChildProcess()
    {
        if (!exitCode_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(input_);
        ::close(output_);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void WriteLine(const std::string& line)
    {
        const std::string text = line + "\n";
        [[maybe_unused]] const ssize_t written = ::write(input_, text.data(), text.size());
    }

    // Reads until the output holds `text` after `from`; false at the deadline or the end of output.
    bool WaitForOutput(const std::string& text, std::chrono::seconds limit, std::size_t from = 0)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (printed_.find(text, from) == std::string::npos) {
            if (closed_ || std::chrono::steady_clock::now() > deadline)
                return false;
            ReadSome(std::chrono::milliseconds(50));
        }
        return true;
    }

    // The exit code, reading the output meanwhile; none at the deadline.
    std::optional<int> WaitForExit(std::chrono::seconds limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!exitCode_ && std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            ReadSome(std::chrono::milliseconds(20));
        }
        while (exitCode_ && !closed_)
            ReadSome(std::chrono::milliseconds(20));
        return exitCode_;
    }

    const std::string& Output() const { return printed_; }

private:
    void ReadSome(std::chrono::milliseconds wait)
    {
        pollfd fd {output_, POLLIN, 0};
        if (::poll(&fd, 1, static_cast<int>(wait.count())) <= 0)
            return;
        char buffer[4096];
        const ssize_t n = ::read(output_, buffer, sizeof buffer);
        if (n <= 0) {
            closed_ = true;
            return;
        }
        printed_.append(buffer, static_cast<std::size_t>(n));
    }

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    bool closed_ = false;
    std::string printed_;
    std::optional<int> exitCode_;
};

} // namespace gctest
