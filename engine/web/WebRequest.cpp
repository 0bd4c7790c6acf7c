/*
 * Implements the caller's side of a web request: a movable handle over a shared Transfer that the
 * worker fills in. Settings go in through Unsent until Send passes the Transfer to WebClient; the
 * worker later posts Transfer::Complete to the engine's queue, which sets done and runs the
 * callbacks. Until done is set, the outcome accessors return empty defaults, while the atomic
 * progress counters can be read at once. Dispose can end this at any point, and the disposed flag
 * is checked again before a callback runs.
 */
#include "engine/web/WebRequest.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/web/LocalFileUrl.h"
#include "engine/web/WebClient.h"
#include "engine/web/detail/CurlWorker.h"
#include "engine/web/detail/Transfer.h"

namespace engine::web {
namespace {

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// Used where a moved-from request is a caller's error; queries such as IsDone accept a null
// transfer instead.
const detail::Transfer& Checked(const std::shared_ptr<detail::Transfer>& transfer)
{
    if (!transfer)
        throw std::logic_error("The web request has been moved from.");
    return *transfer;
}

std::shared_ptr<detail::Transfer> MakeTransfer(std::string url, detail::Method method)
{
    auto transfer = std::make_shared<detail::Transfer>();
    transfer->requestedUrl = url;
    auto fileUrl = LocalFileUrl(url);
    transfer->url = fileUrl ? std::move(*fileUrl) : std::move(url);
    transfer->method = method;
    return transfer;
}

} // namespace

namespace detail {

void Transfer::Complete()
{
    // Set before the callbacks run, so they can read the outcome, and one that subscribes again
    // goes through the queue instead of into this list.
    done = true;
    if (disposed.load())
        return;
    // Works on a moved-out list, since a callback may change callbacks while this loop runs.
    auto pending = std::move(callbacks);
    callbacks.clear();
    for (auto& [id, callback] : pending) {
        // A callback may dispose the request; the ones after it must not run then.
        if (disposed.load())
            return;
        callback();
    }
}

void Transfer::DropCallbacks()
{
    // Destroying a callback can destroy objects it captured, which may come back to this list; it
    // is already empty by then.
    auto old = std::move(callbacks);
    callbacks.clear();
}

} // namespace detail

WebRequest::WebRequest(std::shared_ptr<detail::Transfer> transfer) : transfer_(std::move(transfer)) { }

WebRequest::WebRequest(WebRequest&& other) noexcept = default;

WebRequest& WebRequest::operator=(WebRequest&& other) noexcept
{
    if (this != &other) {
        // The request held so far is aborted, as its handle is about to go.
        Dispose();
        transfer_ = std::move(other.transfer_);
    }
    return *this;
}

WebRequest::~WebRequest() { Dispose(); }

WebRequest WebRequest::Get(std::string url) { return WebRequest(MakeTransfer(std::move(url), detail::Method::Get)); }

WebRequest WebRequest::Post(std::string url, std::string body)
{
    auto transfer = MakeTransfer(std::move(url), detail::Method::Post);
    transfer->uploadBody = std::move(body);
    return WebRequest(std::move(transfer));
}

detail::Transfer& WebRequest::Unsent(const char* operation)
{
    Checked(transfer_);
    if (transfer_->sent || transfer_->disposed.load())
        throw std::logic_error(std::string("WebRequest::") + operation + ": the request has already been sent.");
    return *transfer_;
}

void WebRequest::SetRequestHeader(std::string name, std::string value)
{
    if (name.empty() || HasLineBreak(name) || name.find(':') != std::string::npos || HasLineBreak(value))
        throw std::invalid_argument("WebRequest::SetRequestHeader: a header name must be non-empty and free of "
                                    "':' and line breaks, and a value free of line breaks.");
    // Setting a name again replaces its value whatever the case: "content-type" after
    // "Content-Type" leaves one header with the first spelling.
    auto& headers = Unsent("SetRequestHeader").headers;
    auto existing = std::find_if(
        headers.begin(), headers.end(), [&](const detail::Header& header) { return EqualsNoCase(header.name, name); });
    if (existing != headers.end()) {
        existing->value = std::move(value);
        return;
    }
    headers.push_back({std::move(name), std::move(value)});
}

void WebRequest::SetTimeout(int seconds) { Unsent("SetTimeout").timeoutSeconds = std::max(0, seconds); }

void WebRequest::SetMaxBodySize(std::uint64_t bytes) { Unsent("SetMaxBodySize").maxBodySize = bytes; }

void WebRequest::SetDownloadFile(std::filesystem::path path)
{
    Unsent("SetDownloadFile").downloadFile = std::move(path);
}

void WebRequest::SetBodyBuffer(std::string buffer)
{
    auto& transfer = Unsent("SetBodyBuffer");
    // Clearing drops the old text but keeps the allocation, which the move then hands over.
    buffer.clear();
    transfer.body = std::move(buffer);
}

WebRequest& WebRequest::Send()
{
    auto& transfer = Unsent("Send");
    if (!Engine::HasCurrent())
        throw std::logic_error("WebRequest::Send: no engine is running.");
    // Set only after the engine check, so a Send refused there leaves the request sendable. From
    // Start on the worker thread reads the settings, which is why Unsent refuses changes.
    transfer.sent = true;
    Engine::Current().Service<WebClient>().Start(transfer_);
    return *this;
}

const std::string& WebRequest::Url() const { return Checked(transfer_).requestedUrl; }
bool WebRequest::IsSent() const { return transfer_ && transfer_->sent; }
bool WebRequest::IsDone() const { return transfer_ && transfer_->done; }
bool WebRequest::IsDisposed() const { return !transfer_ || transfer_->disposed.load(); }

// The worker writes these fields without a lock; they are settled by the time Complete sets done
// on this thread, so nothing reads them earlier.
WebRequestResult WebRequest::Result() const { return IsDone() ? transfer_->result : WebRequestResult::InProgress; }
long WebRequest::ResponseCode() const { return IsDone() ? transfer_->responseCode : 0; }

const std::string& WebRequest::Error() const
{
    static const std::string none;
    return IsDone() ? transfer_->error : none;
}

std::string_view WebRequest::Text() const { return Data(); }

const std::string& WebRequest::Data() const
{
    static const std::string none;
    return IsDone() ? transfer_->body : none;
}

std::string WebRequest::TakeData()
{
    if (!IsDone())
        return {};
    return std::exchange(transfer_->body, std::string());
}

std::optional<std::string> WebRequest::GetResponseHeader(std::string_view name) const
{
    if (!IsDone())
        return std::nullopt;
    const auto& headers = transfer_->responseHeaders;
    // Searched from the end, so the last of several headers with the same name wins.
    for (auto it = headers.rbegin(); it != headers.rend(); ++it)
        if (EqualsNoCase(it->name, name))
            return it->value;
    return std::nullopt;
}

std::uint64_t WebRequest::DownloadedBytes() const
{
    return transfer_ ? transfer_->receivedBytes.load(std::memory_order_relaxed) : 0;
}

std::optional<std::uint64_t> WebRequest::ExpectedLength() const
{
    if (!transfer_)
        return std::nullopt;
    std::int64_t expected = transfer_->expectedBytes.load(std::memory_order_relaxed);
    // A negative count stands for a length not known.
    if (expected < 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(expected);
}

float WebRequest::DownloadProgress() const
{
    if (IsDone())
        return 1.0f;
    auto expected = ExpectedLength();
    if (!expected || *expected == 0)
        return 0.0f;
    // Doubles keep large counts accurate: 512 of 2048 bytes gives 0.25.
    return std::min(1.0f, static_cast<float>(static_cast<double>(DownloadedBytes()) / static_cast<double>(*expected)));
}

Connection WebRequest::Completed(std::function<void()> callback)
{
    Checked(transfer_);
    if (!callback || transfer_->disposed.load())
        return {};
    // Weak, so neither a queued callback nor a Connection keeps the transfer alive.
    std::weak_ptr<detail::Transfer> weak = transfer_;
    if (transfer_->done) {
        // Never inside this call: from the work queue, and only while still wanted.
        auto wanted = std::make_shared<bool>(true);
        Engine::Current().Post([weak, wanted, callback = std::move(callback)] {
            auto transfer = weak.lock();
            if (*wanted && transfer && !transfer->disposed.load())
                callback();
        });
        // Clearing the shared flag stops a callback that is queued but has not run.
        return Connection([wanted] { *wanted = false; });
    }
    std::uint64_t id = ++transfer_->lastCallbackId;
    transfer_->callbacks.emplace_back(id, std::move(callback));
    return Connection([weak, id] {
        auto transfer = weak.lock();
        if (!transfer)
            return;
        auto& callbacks = transfer->callbacks;
        auto it
            = std::find_if(callbacks.begin(), callbacks.end(), [id](const auto& entry) { return entry.first == id; });
        if (it == callbacks.end())
            return;
        // Moved out first: destroying the callback may re-enter this list.
        auto removed = std::move(it->second);
        callbacks.erase(it);
    });
}

Connection WebRequest::OnCompleted(std::function<void()> callback)
{
    // Subscribes first, then sends; a request that is already under way is only subscribed to.
    Connection connection = Completed(std::move(callback));
    if (!IsSent() && !IsDisposed())
        Send();
    return connection;
}

void WebRequest::Dispose()
{
    // The exchange lets one call through; a second one, or a re-entrant one from DropCallbacks
    // below, returns here.
    if (!transfer_ || transfer_->disposed.exchange(true))
        return;
    transfer_->DropCallbacks();
    if (transfer_->sent && !transfer_->done) {
        // The lock fails once the worker is gone; there is nothing left to cancel then.
        if (auto worker = transfer_->worker.lock())
            worker->Cancel(transfer_);
    }
}

} // namespace engine::web
