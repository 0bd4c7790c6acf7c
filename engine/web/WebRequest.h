#pragma once
// One web request: a GET or a POST of an http(s) URL, or the read of a local file named by a path
// or a file:// URL. It runs on the engine's web worker (WebClient) and completes on the main thread
// through the engine's work queue (at the start of a frame, or in Engine::Pump).
//
//     auto request = engine::web::WebRequest::Post(url, body);   // or Get(url), Get("/a/b.bin")
//     request.SetRequestHeader("Content-Type", "application/json");
//     request.SetTimeout(20);                                     // seconds; 0 = none
//     co_await request;                                           // inside an engine::Task; sends it
//     if (request.Result() == engine::web::WebRequestResult::Success)
//         Use(request.Text());
//
// Without a coroutine: keep the request (a member of its owner), subscribe, send:
//
//     _connection = _request.Completed([this] { OnDownloaded(); });
//     _request.Send();
//
// Bodies: by default the reply is kept in memory (Text(), Data()); TakeData() moves it out without
// a copy, and SetBodyBuffer() hands a buffer back for the next request to fill, so a downloader can
// reuse one allocation. The buffer is sized from the reply's Content-Length. SetDownloadFile()
// streams the body to a file instead (removed again unless the request succeeds), and
// SetMaxBodySize() fails a reply larger than the limit with DataProcessingError instead of letting
// it grow. DownloadedBytes() and ExpectedLength() can be read while the request runs.
//
// Lifetime: the request is move-only; destroying it disposes it. A disposed request is aborted and
// never calls back, not even a completion already queued. Dropping the Connection that Completed()
// returned unsubscribes that callback. A request still running when the engine is destroyed never
// completes.
//
// Redirects are followed (http and https only, never to a file). TLS verification is always on.
// Main thread only, like everything of the engine; a running engine is needed to send.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Connection.h"
#include "engine/web/WebRequestResult.h"

namespace engine::web {

namespace detail {
struct Transfer;
}

class WebRequest {
public:
    static WebRequest Get(std::string url);
    // `body` is sent as it is; without a "Content-Type" header it goes as application/octet-stream.
    static WebRequest Post(std::string url, std::string body);

    WebRequest(WebRequest&&) noexcept;
    WebRequest& operator=(WebRequest&&) noexcept;
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;
    ~WebRequest();

    // The settings below are refused with std::logic_error once the request is sent.

    // A name or value with a line break (or a name with a colon) is refused with std::invalid_argument,
    // so the caller's text cannot add headers of its own.
    void SetRequestHeader(std::string name, std::string value);
    // Whole-request limit in seconds; 0 (the default) waits as long as it takes.
    void SetTimeout(int seconds);
    // 0 (the default) takes any size.
    void SetMaxBodySize(std::uint64_t bytes);
    // The reply body goes into this file (created or replaced) instead of memory. The folder must exist.
    void SetDownloadFile(std::filesystem::path path);
    // The reply body is written into `buffer` (emptied first, its capacity kept).
    void SetBodyBuffer(std::string buffer);

    // Starts the request. Throws std::logic_error when it was sent already, was disposed, or no
    // engine is running. Returns *this, so `co_await request.Send()` reads naturally.
    WebRequest& Send();

    const std::string& Url() const;
    bool IsSent() const;
    // True once the completion has run on the main thread.
    bool IsDone() const;
    bool IsDisposed() const;

    // InProgress until done.
    WebRequestResult Result() const;
    std::string_view ResultName() const { return WebRequestResultName(Result()); }
    // The last HTTP status received; 0 when none (no reply, or a local file).
    long ResponseCode() const;
    // Empty on success.
    const std::string& Error() const;
    // The reply body held in memory (also for a protocol error); empty while running, for a body
    // that went to a file, and after TakeData.
    std::string_view Text() const;
    const std::string& Data() const;
    std::string TakeData();
    // The value of the last reply's header `name` (compared without case), or nullopt.
    std::optional<std::string> GetResponseHeader(std::string_view name) const;

    // Progress, readable from the main thread while the request runs.
    std::uint64_t DownloadedBytes() const;
    // The body length the reply announced, when it did.
    std::optional<std::uint64_t> ExpectedLength() const;
    // 0..1: received / expected; 0 while the length is unknown, 1 once done.
    float DownloadProgress() const;

    // `callback` runs once on the main thread when the request completes (from the work queue when
    // it has completed already), unless the request is disposed first or the Connection is dropped.
    [[nodiscard]] Connection Completed(std::function<void()> callback);
    // For co_await (engine::OperationAwaiter): sends the request when it has not been sent.
    Connection OnCompleted(std::function<void()> callback);

    // Aborts the transfer and gives up every callback. Safe to call more than once.
    void Dispose();

private:
    explicit WebRequest(std::shared_ptr<detail::Transfer> transfer);
    detail::Transfer& Unsent(const char* operation);

    std::shared_ptr<detail::Transfer> transfer_;
};

} // namespace engine::web
