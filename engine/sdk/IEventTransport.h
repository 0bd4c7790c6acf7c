#pragma once
// How the analytics services put a batch of events on the wire. The services own their transport;
// destroying a transport disposes its requests, so a completion never reaches a service that is gone.
#include <functional>
#include <string>

namespace engine::sdk {

struct EventPostResult {
    enum class Kind { Success, ConnectionError, ProtocolError, DataProcessingError };

    Kind kind = Kind::ConnectionError;
    // The HTTP status when a response arrived, else 0.
    long responseCode = 0;
    std::string error;
};

class IEventTransport {
public:
    virtual ~IEventTransport() = default;

    // POSTs `body` with the content type "application/json" to `url`. `done` runs once, on the main
    // thread, unless the transport is destroyed first.
    virtual void PostJson(const std::string& url, std::string body, std::function<void(const EventPostResult&)> done)
        = 0;
};

} // namespace engine::sdk
