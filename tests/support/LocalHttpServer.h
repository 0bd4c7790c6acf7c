#pragma once
// An HTTP server on 127.0.0.1 at a port the system picks, serving on its own thread for the life of
// the object. Routes are added through Server() before the first request is sent; the socket
// listens from construction on, so requests made at once wait in its queue instead of failing.
// A client's kept-alive connections hold the server's threads until they close or time out, so
// destroy the client side (the engine) before the server.
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include <httplib.h>

namespace gctest {

class LocalHttpServer {
public:
    LocalHttpServer()
    {
        // Keep-alive connections serve any number of requests, as a production server's would.
        server_.set_keep_alive_max_count(1000000);
        // Replies go out at once instead of waiting for the client's delayed acknowledgement.
        server_.set_tcp_nodelay(true);
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0)
            throw std::runtime_error("the local HTTP server could not bind to 127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() only reaches a server whose loop runs; one stopped earlier would serve for good.
        for (int i = 0; i < 5000 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LocalHttpServer()
    {
        server_.stop();
        thread_.join();
    }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    httplib::Server& Server() { return server_; }
    int Port() const { return port_; }
    // "http://127.0.0.1:<port>" + path.
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

} // namespace gctest
