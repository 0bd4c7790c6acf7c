#pragma once
// Lines typed on a file descriptor (the terminal's standard input), read without ever blocking,
// so a prompt can wait for its answer while the frames go on.
#include <optional>
#include <string>

namespace launcher {

class KeyboardInput {
public:
    // `fd` stays the caller's; it is only read.
    explicit KeyboardInput(int fd) : fd_(fd) { }

    // The next complete line without its line end ("\n" or "\r\n"), or none when no whole line
    // has arrived yet. Once the input has ended, a last line without an end is returned too.
    std::optional<std::string> TryReadLine();
    // Every byte that has arrived and no line has taken, for a terminal in raw mode.
    std::string TakeBytes();
    // The input has ended (closed, or unreadable) and every line has been taken.
    bool AtEnd() const { return ended_ && buffer_.empty(); }

private:
    void ReadAvailable();

    int fd_;
    bool ended_ = false;
    std::string buffer_;
};

} // namespace launcher
