#pragma once
// Event batches over the engine's web requests. Destroying the transport disposes the requests in
// flight, so none of them calls back afterwards.
#include <list>
#include <string>

#include "engine/core/Connection.h"
#include "engine/sdk/IEventTransport.h"
#include "engine/web/WebRequest.h"

namespace engine::sdk {

class WebEventTransport : public IEventTransport {
public:
    static constexpr int kDefaultTimeoutSeconds = 30;
    // Replies of an ingestion endpoint are short; a larger one is not read into memory.
    static constexpr std::uint64_t kMaxReplyBytes = 64 * 1024;

    explicit WebEventTransport(int timeoutSeconds = kDefaultTimeoutSeconds);
    ~WebEventTransport() override;

    void PostJson(const std::string& url, std::string body, std::function<void(const EventPostResult&)> done) override;

private:
    struct Pending {
        web::WebRequest request;
        Connection completed;
    };

    int timeoutSeconds_;
    std::list<Pending> inFlight_;
    // Requests that completed: freed at the next post, not inside their own completion.
    std::list<Pending> finished_;
    bool completing_ = false;
};

} // namespace engine::sdk
