#pragma once
// The state of one request, shared by its WebRequest handle (main thread) and the transfer worker.
//
// Ownership of the fields moves in three steps, so no field is ever touched by two threads at once:
// the main thread fills the request part and hands the transfer to the worker; the worker alone
// writes the reply part while the transfer runs and then posts the completion; after that the
// completion runs on the main thread and the reply part is the main thread's. Only the progress
// counters and the disposed flag are read across threads, and they are atomics.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/web/WebRequestResult.h"

namespace engine::web::detail {

class CurlWorker;

enum class Method { Get, Post };

struct Header {
    std::string name;
    std::string value;
};

struct Transfer {
    // Request, set on the main thread before sending and read-only afterwards.
    // As the caller gave it, and as curl reads it (a path turned into a file:// URL).
    std::string requestedUrl;
    std::string url;
    Method method = Method::Get;
    std::string uploadBody;
    std::vector<Header> headers;
    int timeoutSeconds = 0;
    std::uint64_t maxBodySize = 0;
    std::filesystem::path downloadFile;

    // Reply, the worker's while the transfer runs, the main thread's after its completion ran.
    WebRequestResult result = WebRequestResult::InProgress;
    long responseCode = 0;
    std::string error;
    std::string body;
    std::string statusLine;
    std::vector<Header> responseHeaders;

    // Read from any thread.
    std::atomic<std::uint64_t> receivedBytes {0};
    // -1 while unknown.
    std::atomic<std::int64_t> expectedBytes {-1};
    std::atomic<bool> disposed {false};

    // Main thread only.
    bool sent = false;
    bool done = false;
    std::uint64_t lastCallbackId = 0;
    std::vector<std::pair<std::uint64_t, std::function<void()>>> callbacks;
    std::weak_ptr<CurlWorker> worker;

    // Runs on the main thread once the worker has finished the transfer: marks it done and calls
    // the completion callbacks, none of them once the request is disposed.
    void Complete();
    // Main thread. Safe when dropping a callback disposes this very transfer.
    void DropCallbacks();
};

} // namespace engine::web::detail
