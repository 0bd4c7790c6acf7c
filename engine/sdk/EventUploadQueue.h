#pragma once
// The events an analytics service has yet to deliver to its ingestion address, sent as batched JSON
// POSTs with one batch in flight at a time.
//
// - Bounded: once `capacity` events wait, further events are dropped (one warning per overflow run)
//   rather than growing without limit while the service cannot be reached.
// - A batch goes out when `batchSize` events wait, on Flush(), and every `flushIntervalSeconds` of
//   real time (the queue's own timer, which needs a running engine).
// - A batch the server accepts (2xx) is removed. A batch that failed on the way (no connection, a
//   timeout, a 5xx, anything but a 4xx) stays at the front and goes again at the next Flush(). A
//   4xx means the server will never take it: it is dropped with a warning, not retried.
// Main thread only.
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/async/Timer.h"
#include "engine/json/Json.h"
#include "engine/sdk/IEventTransport.h"

namespace engine::sdk {

class EventUploadQueue {
public:
    // Makes the body of one POST from the events of a batch.
    using BodyMaker = std::function<std::string(const std::vector<json::Json>& events)>;

    struct Options {
        std::size_t capacity = 1000;
        std::size_t batchSize = 20;
        float flushIntervalSeconds = 10;
    };

    // `serviceName` starts the warnings. Throws std::invalid_argument for a missing transport or body
    // maker, a batch size of 0, a capacity below the batch size or an interval not above 0, and
    // std::logic_error when no engine runs.
    EventUploadQueue(std::string serviceName, std::string url, BodyMaker makeBody,
        std::unique_ptr<IEventTransport> transport, Options options);
    EventUploadQueue(const EventUploadQueue&) = delete;
    EventUploadQueue& operator=(const EventUploadQueue&) = delete;
    ~EventUploadQueue();

    // Whether `url` may carry events: https, or plain http to this machine only (127.0.0.1, ::1,
    // localhost), so neither the events nor a service key cross a network in the clear.
    static bool IsAllowedUrl(const std::string& url);

    void Push(json::Json event);
    // Sends the oldest waiting events (up to a batch) unless a batch is in flight or nothing waits.
    void Flush();

    std::size_t Pending() const { return events_.size(); }
    bool InFlight() const { return inFlight_ > 0; }
    std::size_t DroppedCount() const { return dropped_; }
    std::size_t SentCount() const { return sent_; }

private:
    void OnPosted(std::size_t count, const EventPostResult& result);

    std::string serviceName_;
    std::string url_;
    BodyMaker makeBody_;
    Options options_;
    std::deque<json::Json> events_;
    // Events at the front of events_ that the request in flight carries.
    std::size_t inFlight_ = 0;
    std::size_t dropped_ = 0;
    std::size_t sent_ = 0;
    bool overflowWarned_ = false;
    std::unique_ptr<Timer> flushTimer_;
    // Last, so it is destroyed first: its requests are disposed before the state they report to.
    std::unique_ptr<IEventTransport> transport_;
};

} // namespace engine::sdk
