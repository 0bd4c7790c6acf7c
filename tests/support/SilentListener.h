#pragma once
// Two kinds of unhelpful peer on 127.0.0.1. SilentListener takes connections (the system queues
// them) but never reads or answers, so a client waits until its timeout. RefusedPort() names a
// port that nothing listens on, so a connection is refused at once.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace gctest {

namespace detail {
// A TCP socket bound to 127.0.0.1 on a free port; the port is written to `port`.
inline int BindLoopback(int& port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        throw std::runtime_error("socket() failed");
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        throw std::runtime_error("bind() to 127.0.0.1 failed");
    }
    port = ntohs(address.sin_port);
    return fd;
}
} // namespace detail

class SilentListener {
public:
    SilentListener() : fd_(detail::BindLoopback(port_))
    {
        if (::listen(fd_, 64) != 0) {
            ::close(fd_);
            throw std::runtime_error("listen() failed");
        }
    }
    ~SilentListener() { ::close(fd_); }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    int Port() const { return port_; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    int port_ = 0;
    int fd_;
};

// A port that was free a moment ago and has no listener.
inline int RefusedPort()
{
    int port = 0;
    int fd = detail::BindLoopback(port);
    ::close(fd);
    return port;
}

} // namespace gctest
