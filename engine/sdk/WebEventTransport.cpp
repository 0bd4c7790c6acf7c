/*
 * Sends each event batch as a web request and reports its outcome through a callback. A request
 * lives in inFlight_ until it completes, then moves to finished_, where it waits until a later
 * post frees it. This delay matters because the completion handler belongs to the very request
 * that is finishing.
 */
#include "engine/sdk/WebEventTransport.h"

#include <iterator>

namespace engine::sdk {
namespace {

EventPostResult Outcome(const web::WebRequest& request)
{
    EventPostResult result;
    result.responseCode = request.ResponseCode();
    result.error = request.Error();
    switch (request.Result()) {
    case web::WebRequestResult::Success:
        result.kind = EventPostResult::Kind::Success;
        break;
    case web::WebRequestResult::ProtocolError:
        result.kind = EventPostResult::Kind::ProtocolError;
        break;
    // With status 200 an unreadable reply still counts as Success; with status 500 it stays a
    // DataProcessingError.
    case web::WebRequestResult::DataProcessingError:
        // The status is what tells acceptance; a reply too large to read does not undo it.
        result.kind = result.responseCode >= 200 && result.responseCode < 300
            ? EventPostResult::Kind::Success
            : EventPostResult::Kind::DataProcessingError;
        break;
    case web::WebRequestResult::ConnectionError:
    case web::WebRequestResult::InProgress:
        result.kind = EventPostResult::Kind::ConnectionError;
        break;
    }
    return result;
}

} // namespace

WebEventTransport::WebEventTransport(int timeoutSeconds) : timeoutSeconds_(timeoutSeconds) { }

WebEventTransport::~WebEventTransport()
{
    // Only requests still in flight need disposing; those in finished_ have already reported.
    for (Pending& pending : inFlight_)
        pending.request.Dispose();
}

void WebEventTransport::PostJson(
    const std::string& url, std::string body, std::function<void(const EventPostResult&)> done)
{
    // A post made from inside a completion leaves the completing request where it is.
    if (!completing_)
        finished_.clear();
    Pending& pending = inFlight_.emplace_back(Pending {web::WebRequest::Post(url, std::move(body)), {}});
    // A list iterator stays valid while other entries come and go, and also after splice moves its
    // entry to another list, so the handler can hold on to it.
    const auto entry = std::prev(inFlight_.end());
    pending.request.SetRequestHeader("Content-Type", "application/json");
    pending.request.SetTimeout(timeoutSeconds_);
    pending.request.SetMaxBodySize(kMaxReplyBytes);
    // The handler is connected before Send, so a completion cannot be missed.
    pending.completed = pending.request.Completed([this, entry, done = std::move(done)] {
        const EventPostResult result = Outcome(entry->request);
        // Moves the node without copying or destroying the request, whose completion is still
        // running.
        finished_.splice(finished_.end(), inFlight_, entry);
        // While this is set, a post made by done skips clearing finished_, which would destroy the
        // current request.
        completing_ = true;
        done(result);
        completing_ = false;
    });
    pending.request.Send();
}

} // namespace engine::sdk
