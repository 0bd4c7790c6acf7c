/*
 * Buffers events and posts them in batches from the front of one queue. Pushes, the timer and
 * finished posts all lead to the same flush, which does nothing while a batch is in flight. Sent
 * events stay in the queue until their result arrives, so a failed batch keeps its place and
 * order. The result handler removes delivered or refused batches and starts the next one if enough
 * events wait.
 */
#include "engine/sdk/EventUploadQueue.h"

#include <algorithm>
#include <stdexcept>

#include "engine/async/Timer.h"
#include "engine/core/Log.h"

namespace engine::sdk {
namespace {

bool StartsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

// The host of "scheme://host[:port][/...]" (brackets kept for an IPv6 literal).
std::string HostOf(const std::string& url, std::size_t schemeLength)
{
    const std::string rest = url.substr(schemeLength);
    // Without a path, query or fragment the search gives npos, and the substring is then the whole
    // rest.
    std::size_t end = rest.find_first_of("/?#");
    std::string authority = rest.substr(0, end);
    if (authority.find('@') != std::string::npos)
        return {}; // credentials in the address are refused outright
    // An IPv6 address contains colons itself, so it is cut at the bracket: "[::1]:8080" gives
    // "[::1]". If the closing bracket is missing, npos + 1 wraps to 0 and the host is empty, which
    // is refused.
    if (!authority.empty() && authority.front() == '[')
        return authority.substr(0, authority.find(']') + 1);
    return authority.substr(0, authority.find(':'));
}

const char* FailureName(EventPostResult::Kind kind)
{
    switch (kind) {
    // The name is used only when the response code is 0, so a success that gets here arrived
    // without a status.
    case EventPostResult::Kind::Success:
        return "no status";
    case EventPostResult::Kind::ConnectionError:
        return "connection error";
    case EventPostResult::Kind::ProtocolError:
        return "protocol error";
    case EventPostResult::Kind::DataProcessingError:
        return "data processing error";
    }
    return "error";
}

} // namespace

EventUploadQueue::EventUploadQueue(std::string serviceName, std::string url, BodyMaker makeBody,
    std::unique_ptr<IEventTransport> transport, Options options)
    : serviceName_(std::move(serviceName)),
      url_(std::move(url)),
      makeBody_(std::move(makeBody)),
      options_(options),
      transport_(std::move(transport))
{
    // Written as a negation so that NaN, which fails every comparison, is rejected too.
    if (!(options_.flushIntervalSeconds > 0))
        throw std::invalid_argument("EventUploadQueue needs a flush interval above 0");
    if (!transport_ || !makeBody_)
        throw std::invalid_argument("EventUploadQueue needs a transport and a body maker");
    // With a capacity below the batch size, pushes alone could never fill a batch.
    if (options_.batchSize == 0 || options_.capacity < options_.batchSize)
        throw std::invalid_argument("EventUploadQueue needs a batch size above 0 and a capacity of at least one batch");
    flushTimer_ = std::make_unique<Timer>(
        options_.flushIntervalSeconds, [this] { Flush(); }, TimerOptions {.useRealTime = true});
    flushTimer_->Start();
}

EventUploadQueue::~EventUploadQueue() = default;

bool EventUploadQueue::IsAllowedUrl(const std::string& url)
{
    if (StartsWith(url, "https://"))
        return !HostOf(url, 8).empty();
    if (!StartsWith(url, "http://"))
        return false;
    const std::string host = HostOf(url, 7);
    // The host is compared whole, not by prefix: "localhost:8080" passes as "localhost", while
    // "localhost.test" does not.
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

void EventUploadQueue::Push(json::Json event)
{
    // Events in flight still count here, as they may have to be sent again. The newest event is
    // the one lost; those already waiting are kept.
    if (events_.size() >= options_.capacity) {
        ++dropped_;
        if (!overflowWarned_) {
            overflowWarned_ = true;
            Log::Warning(serviceName_ + ": " + std::to_string(options_.capacity)
                + " events wait for delivery; newer events are dropped until some are delivered.");
        }
        return;
    }
    events_.push_back(std::move(event));
    // Counts only events outside the current request: with 25 held and 20 in flight, 5 are
    // waiting. After a failure nothing is in flight, so with a full batch held the very next push
    // tries again.
    if (events_.size() - inFlight_ >= options_.batchSize)
        Flush();
}

void EventUploadQueue::Flush()
{
    if (inFlight_ > 0 || events_.empty())
        return;
    const std::size_t count = std::min(options_.batchSize, events_.size());
    const std::vector<json::Json> batch(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(count));
    // Set before posting, so even a completion inside the call would clear it afterwards and not
    // leave the queue blocked.
    inFlight_ = count;
    transport_->PostJson(
        url_, makeBody_(batch), [this, count](const EventPostResult& result) { OnPosted(count, result); });
}

void EventUploadQueue::OnPosted(std::size_t count, const EventPostResult& result)
{
    // Cleared on every outcome, since Flush() returns at once while it is above 0.
    inFlight_ = 0;
    const bool accepted
        = result.kind == EventPostResult::Kind::Success && result.responseCode >= 200 && result.responseCode < 300;
    const bool refused = result.responseCode >= 400 && result.responseCode < 500;
    if (!accepted && !refused) {
        // The transport's error text may name the host, which is a deployment setting: not logged.
        Log::Warning(serviceName_ + ": sending " + std::to_string(count) + " events failed ("
            + (result.responseCode ? "HTTP " + std::to_string(result.responseCode) : FailureName(result.kind))
            + "); they go again with the next try.");
        return;
    }
    // The first count events are still the batch that was sent, because pushes only append and
    // nothing else erases.
    events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(count));
    if (refused) {
        dropped_ += count;
        Log::Warning(serviceName_ + ": the server refused " + std::to_string(count) + " events (HTTP "
            + std::to_string(result.responseCode) + "); they are dropped.");
    } else {
        sent_ += count;
    }
    overflowWarned_ = false;
    // Works off a backlog without waiting for the timer: with 45 events left and batches of 20,
    // two more posts follow and the last 5 wait.
    if (events_.size() >= options_.batchSize)
        Flush();
}

} // namespace engine::sdk
