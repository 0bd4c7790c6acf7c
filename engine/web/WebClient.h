#pragma once
// The engine's web transport: one worker thread per engine that runs every WebRequest on one curl
// multi loop, at most MaxParallel() at a time (the rest wait their turn in sending order). Made on
// first use as the engine service `Engine::Service<WebClient>()`; destroying the engine stops the
// thread and drops the unfinished requests without calling them back.
//
// TLS peers and host names are always verified. The deployment setting "web_ca_file" names a file
// of trusted certificates to use instead of the system's.
#include <memory>

namespace engine {
class Engine;
}

namespace engine::web {

namespace detail {
class CurlWorker;
struct Transfer;
} // namespace detail

class WebClient {
public:
    static constexpr int kDefaultMaxParallel = 8;

    explicit WebClient(Engine& engine);
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;
    ~WebClient();

    // The number of transfers that run at once; values below 1 count as 1. A lower limit lets the
    // running ones finish.
    void SetMaxParallel(int count);
    int MaxParallel() const;

    // Used by WebRequest::Send.
    void Start(const std::shared_ptr<detail::Transfer>& transfer);

private:
    std::shared_ptr<detail::CurlWorker> worker_;
};

} // namespace engine::web
