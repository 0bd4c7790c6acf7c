/*
 * Opens a socket, writes a request exactly as given and collects the raw reply in one growing
 * string, which is parsed afresh each time a caller asks. RawExchange runs the whole path:
 * connect, send, read until the peer closes, parse. It relies on its "Connection: close" header,
 * since ReadToEnd throws when the server keeps the connection open past the limit. A test that
 * wants the connection kept open can use RawConnection directly, with ReadBody to wait for a given
 * number of body bytes.
 */
#pragma once
// A bare HTTP/1.1 exchange over a socket to 127.0.0.1, so tests see exactly what a server sends
// (paths go out unnormalised, a short body is not hidden by a client library).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>

namespace gctest {

struct RawResponse {
    int status = 0;
    std::map<std::string, std::string> headers; // names lower-cased
    std::string body;
};

class RawConnection {
public:
    explicit RawConnection(int port)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            throw std::runtime_error("cannot connect to 127.0.0.1:" + std::to_string(port));
        }
    }
    ~RawConnection()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    // A copy would share the descriptor, and both destructors would close it.
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    void Send(const std::string& text)
    {
        std::size_t sent = 0;
        while (sent < text.size()) {
            // send may take just a part of the text, hence the loop. MSG_NOSIGNAL turns a closed
            // peer into an error return instead of a SIGPIPE that would end the test process.
            const ssize_t n = ::send(fd_, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                throw std::runtime_error("send failed");
            }
            sent += static_cast<std::size_t>(n);
        }
    }

    // Appends what arrives within `wait` to the received text; false once the peer has closed.
    bool ReadFor(std::chrono::milliseconds wait)
    {
        pollfd p {fd_, POLLIN, 0};
        // Nothing arrived in time, which is not a close: true tells the callers to try again until
        // their own deadline.
        if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) {
            return true;
        }
        char buffer[65536];
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        // 0 is an orderly close; a receive error is reported the same way.
        if (n <= 0) {
            return false;
        }
        received_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    // Reads until the peer closes (bounded by `limit` in all).
    void ReadToEnd(std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (!ReadFor(std::chrono::milliseconds(100))) {
                return;
            }
        }
        throw std::runtime_error("the server did not close the connection");
    }

    // Reads until at least `count` body bytes are there (bounded by `limit`).
    void ReadBody(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        // The body stays empty until the blank line after the headers has arrived, so header bytes
        // do not count. Running out of time or an early close ends the wait without an error; the
        // caller has to look at what came.
        while (Parsed().body.size() < count && std::chrono::steady_clock::now() < deadline) {
            if (!ReadFor(std::chrono::milliseconds(100))) {
                return;
            }
        }
    }

    const std::string& Received() const { return received_; }

    RawResponse Parsed() const
    {
        RawResponse response;
        const std::size_t end = received_.find("\r\n\r\n");
        // Until the headers are complete the result is status 0 with no headers and no body.
        if (end == std::string::npos) {
            return response;
        }
        const std::string head = received_.substr(0, end);
        response.body = received_.substr(end + 4);
        std::size_t line = head.find("\r\n");
        const std::string statusLine = head.substr(0, line);
        // "HTTP/1.1 " is 9 characters, so the code sits at 9 to 11: "HTTP/1.1 200 OK" gives 200. A
        // line of 12 characters or fewer leaves the status at 0.
        if (statusLine.size() > 12) {
            response.status = std::stoi(statusLine.substr(9, 3));
        }
        // `line` is the line break before the header. For "HTTP/1.1 200 OK\r\nA: b" it is 15, the
        // header starts at 17, and with no further break it runs to the end of the head.
        while (line != std::string::npos) {
            const std::size_t next = head.find("\r\n", line + 2);
            const std::string header
                = head.substr(line + 2, next == std::string::npos ? std::string::npos : next - line - 2);
            if (const std::size_t colon = header.find(':'); colon != std::string::npos) {
                std::string name = header.substr(0, colon);
                for (char& c : name) {
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                }
                std::string value = header.substr(colon + 1);
                value.erase(0, value.find_first_not_of(' '));
                // A header sent twice keeps its last value.
                response.headers[name] = value;
            }
            line = next;
        }
        return response;
    }

private:
    int fd_ = -1;
    std::string received_;
};

// One request with "Connection: close"; the whole reply.
inline RawResponse RawExchange(int port, const std::string& method, const std::string& target,
    const std::string& extraHeaders = {}, const std::string& body = {})
{
    RawConnection connection(port);
    std::string request
        = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + extraHeaders;
    if (!body.empty() || method == "POST") {
        request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    }
    connection.Send(request + "\r\n" + body);
    connection.ReadToEnd();
    return connection.Parsed();
}

} // namespace gctest
