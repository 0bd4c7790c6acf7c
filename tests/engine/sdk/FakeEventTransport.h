/*
 * PostJson sends nothing: it appends the address, body and callback to a vector shared with the
 * test, which later calls done with a result made by Answer.
 */
#pragma once
// A transport that keeps every POST for the test to answer by hand.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/json/Json.h"
#include "engine/sdk/IEventTransport.h"

namespace engine::sdk::testing {

struct PostedRequest {
    std::string url;
    std::string body;
    // Runs only when a test calls it; until then the sender sees its request as unanswered.
    std::function<void(const EventPostResult&)> done;

    // Parses the stored text afresh on each call and returns the result by value.
    json::Json Body() const { return json::Parse(body); }
};

class FakeEventTransport : public IEventTransport {
public:
    explicit FakeEventTransport(std::shared_ptr<std::vector<PostedRequest>> requests) : requests_(std::move(requests))
    {
    }

    void PostJson(const std::string& url, std::string body, std::function<void(const EventPostResult&)> done) override
    {
        requests_->push_back({url, std::move(body), std::move(done)});
    }

private:
    // Shared, so the posts outlive this transport.
    std::shared_ptr<std::vector<PostedRequest>> requests_;
};

inline EventPostResult Answer(EventPostResult::Kind kind, long code)
{
    // The error text is empty for Success and "failed" for the other kinds, whatever the code.
    return EventPostResult {kind, code, kind == EventPostResult::Kind::Success ? "" : "failed"};
}

} // namespace engine::sdk::testing
