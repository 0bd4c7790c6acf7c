/*
 * Collects the descriptor's bytes in one buffer, from which they are taken as lines or as a whole.
 * Both ways of taking call ReadAvailable, which drains what is there and notes the end of the
 * input. Bytes taken one way are gone for the other.
 */
#include "apps/launcher/KeyboardInput.h"

#include <cerrno>

#include <poll.h>
#include <unistd.h>

namespace launcher {

void KeyboardInput::ReadAvailable()
{
    while (!ended_) {
        pollfd p {fd_, POLLIN, 0};
        // A timeout of 0 makes poll return at once, so the read below is reached only when it will
        // not wait.
        const int ready = ::poll(&p, 1, 0);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            if (ready < 0) {
                ended_ = true;
            }
            return;
        }
        if ((p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) == 0) {
            return;
        }
        char chunk[4096];
        const ssize_t n = ::read(fd_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            ended_ = true;
            return;
        }
        // Polled again: the end of the input shows only as a read of nothing.
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

std::optional<std::string> KeyboardInput::TryReadLine()
{
    // Lines that arrived together are handed out one per call before the descriptor is read again.
    if (buffer_.find('\n') == std::string::npos) {
        ReadAvailable();
    }
    const std::size_t end = buffer_.find('\n');
    if (end == std::string::npos) {
        // While the input is open, an unfinished line stays in the buffer for a later call.
        if (!ended_ || buffer_.empty()) {
            return std::nullopt;
        }
        std::string last;
        last.swap(buffer_);
        return last;
    }
    std::string line = buffer_.substr(0, end);
    buffer_.erase(0, end + 1);
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

std::string KeyboardInput::TakeBytes()
{
    ReadAvailable();
    std::string bytes;
    bytes.swap(buffer_);
    return bytes;
}

} // namespace launcher
