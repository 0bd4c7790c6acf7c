/*
 * Runs web transfers on one thread around a curl multi handle. Start and Cancel queue commands
 * under mutex_ and wake the loop; Run applies them, moves transfers from waiting_ to active_
 * through Begin, lets curl call OnBody and OnHeader, and closes each one in Finish. Deliver then
 * posts Transfer::Complete to the engine, so callbacks do not run on the worker thread. The mutex
 * guards commands_, stopping_ and maxParallel_; waiting_, active_ and idleHandles_ have no lock
 * and belong to the worker thread until the destructor has joined it.
 */
#include "engine/web/detail/CurlWorker.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <mutex>
#include <new>
#include <system_error>

#include <curl/curl.h>

#include "engine/core/Engine.h"

namespace engine::web::detail {
namespace {

// A Content-Length is only a promise: the buffer is sized from it up to this much, and grows as the
// bytes really arrive beyond it, so a lying server cannot make us allocate gigabytes up front.
constexpr std::uint64_t kMaxUpfrontReserve = 64ull << 20;
constexpr long kMaxRedirects = 8;

// curl's global setup has to precede its other calls and must not be run by two threads at once.
void InitCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CURLM* Multi(void* multi) { return static_cast<CURLM*>(multi); }

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

std::string Describe(std::uint64_t bytes) { return std::to_string(bytes) + " bytes"; }

} // namespace

// State of one transfer that curl is working on. curl holds raw pointers to it and to errorBuffer,
// so it lives behind a unique_ptr in active_ and must not move or go before Finish has removed and
// reset the handle.
struct CurlWorker::Running {
    std::shared_ptr<Transfer> transfer;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    std::FILE* file = nullptr;
    // Why the transfer was stopped from our side (body limit, file write, memory), when it was.
    std::string failure;
    bool sized = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // The first bytes of the body: the length is known by now for replies that state it.
    bool Size()
    {
        // Set first, so whichever way this returns it runs once per transfer.
        sized = true;
        curl_off_t length = -1;
        if (curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK || length < 0)
            return true;
        auto expected = static_cast<std::uint64_t>(length);
        transfer->expectedBytes.store(static_cast<std::int64_t>(expected), std::memory_order_relaxed);
        if (transfer->maxBodySize > 0 && expected > transfer->maxBodySize) {
            failure = "The response body of " + Describe(expected) + " exceeds the limit of "
                + Describe(transfer->maxBodySize) + ".";
            return false;
        }
        // With 200 MiB announced and an empty buffer this reserves 64 MiB; a handed-in buffer that
        // is large enough stays as it is.
        if (!file && expected > transfer->body.capacity())
            transfer->body.reserve(static_cast<std::size_t>(std::min(expected, kMaxUpfrontReserve)));
        return true;
    }

    bool Take(const char* data, std::size_t size)
    {
        if (!sized && !Size())
            return false;
        // Counted with the new chunk before storing it: with a limit of 1000 and 900 received, a
        // chunk of 200 is refused whole.
        std::uint64_t total = transfer->receivedBytes.load(std::memory_order_relaxed) + size;
        if (transfer->maxBodySize > 0 && total > transfer->maxBodySize) {
            failure = "The response body exceeds the limit of " + Describe(transfer->maxBodySize) + ".";
            return false;
        }
        if (file) {
            if (std::fwrite(data, 1, size, file) != size) {
                failure = "Could not write the response body to '" + transfer->downloadFile.string() + "'.";
                return false;
            }
        } else {
            try {
                transfer->body.append(data, size);
            } catch (const std::bad_alloc&) {
                failure = "Out of memory after " + Describe(total - size) + " of the response body.";
                return false;
            }
        }
        transfer->receivedBytes.store(total, std::memory_order_relaxed);
        return true;
    }

    void TakeHeader(std::string_view line)
    {
        // curl passes the line ending along, and a bare one after the last header; trimming leaves
        // that one empty.
        line = Trim(line);
        if (line.empty())
            return;
        // Every response of a redirect chain starts with its status line; only the last one counts.
        if (StartsWithNoCase(line, "HTTP/")) {
            transfer->statusLine = std::string(line);
            transfer->responseHeaders.clear();
            return;
        }
        // Splits at the first colon, so "Host: a:80" keeps "a:80" as its value.
        auto colon = line.find(':');
        if (colon == std::string_view::npos)
            return;
        transfer->responseHeaders.push_back(
            {std::string(Trim(line.substr(0, colon))), std::string(Trim(line.substr(colon + 1)))});
    }
};

std::size_t CurlWorker::OnBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* running = static_cast<Running*>(user);
    std::size_t bytes = size * count;
    // Returning fewer bytes than offered makes curl stop the transfer with a write error; the
    // reason waits in failure for Finish.
    return running->Take(data, bytes) ? bytes : 0;
}

std::size_t CurlWorker::OnHeader(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* running = static_cast<Running*>(user);
    std::size_t bytes = size * count;
    // An exception must not travel through curl's C code, so it becomes a stopped transfer.
    try {
        running->TakeHeader(std::string_view(data, bytes));
    } catch (const std::bad_alloc&) {
        running->failure = "Out of memory while reading the response headers.";
        return 0;
    }
    return bytes;
}

// The thread is not started here but by the first Start, so an unused worker costs no thread.
CurlWorker::CurlWorker(Engine& engine, std::filesystem::path caFile, int maxParallel)
    : engine_(engine), caFile_(std::move(caFile)), maxParallel_(std::max(1, maxParallel))
{
    InitCurlOnce();
    multi_ = curl_multi_init();
    if (!multi_)
        throw std::runtime_error("The web transfer loop could not be created.");
}

CurlWorker::~CurlWorker()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // Ends a poll in progress, or the next one if the loop is not polling yet, so the join does
    // not wait out the timeout.
    curl_multi_wakeup(Multi(multi_));
    if (thread_.joinable())
        thread_.join();
    std::vector<std::shared_ptr<Transfer>> unfinished(waiting_.begin(), waiting_.end());
    for (auto& command : commands_)
        unfinished.push_back(command.transfer);
    // Finish erases from active_, so the handles are collected before any is finished.
    std::vector<void*> handles;
    for (auto& [easy, running] : active_) {
        handles.push_back(easy);
        unfinished.push_back(running->transfer);
    }
    // No code means aborted: partial download files are removed and nothing is delivered to the
    // engine.
    for (void* easy : handles)
        Finish(easy, std::nullopt);
    for (void* easy : idleHandles_)
        curl_easy_cleanup(static_cast<CURL*>(easy));
    curl_multi_cleanup(Multi(multi_));
    // An unfinished request's callbacks may own that request's handle; dropping them breaks the
    // cycle. This runs on the main thread, which owns the callbacks.
    for (auto& transfer : unfinished)
        transfer->DropCallbacks();
}

void CurlWorker::Start(std::shared_ptr<Transfer> transfer)
{
    {
        std::lock_guard lock(mutex_);
        commands_.push_back({Command::Kind::Start, std::move(transfer)});
        // Created under the lock, so two starts cannot make two threads; the new thread waits at
        // its first lock until this block ends.
        if (!thread_.joinable())
            thread_ = std::thread([this] { Run(); });
    }
    curl_multi_wakeup(Multi(multi_));
}

void CurlWorker::Cancel(const std::shared_ptr<Transfer>& transfer)
{
    {
        // Only queued: the transfer can still finish before the command is applied, and Complete
        // then sees the disposed flag.
        std::lock_guard lock(mutex_);
        commands_.push_back({Command::Kind::Cancel, transfer});
    }
    curl_multi_wakeup(Multi(multi_));
}

void CurlWorker::SetMaxParallel(int count)
{
    {
        std::lock_guard lock(mutex_);
        maxParallel_ = std::max(1, count);
    }
    curl_multi_wakeup(Multi(multi_));
}

int CurlWorker::MaxParallel() const
{
    std::lock_guard lock(mutex_);
    return maxParallel_;
}

void CurlWorker::Run()
{
    std::vector<Command> commands;
    while (true) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return;
            // Swapping keeps the lock short and releases it before StartWaiting, whose MaxParallel
            // call takes the same mutex and would deadlock.
            commands.swap(commands_);
        }
        Apply(commands);
        commands.clear();
        StartWaiting();
        int running = 0;
        curl_multi_perform(Multi(multi_), &running);
        CollectFinished();
        if (!waiting_.empty())
            StartWaiting();
        // Woken early by curl_multi_wakeup when a command arrives.
        curl_multi_poll(Multi(multi_), nullptr, 0, 1000, nullptr);
    }
}

// Applies commands in the order they were queued, so a start is seen before its cancel. A cancel
// finds its transfer waiting, active, or already finished, and does nothing in the last case.
void CurlWorker::Apply(std::vector<Command>& commands)
{
    for (auto& command : commands) {
        if (command.kind == Command::Kind::Start) {
            waiting_.push_back(std::move(command.transfer));
            continue;
        }
        auto waitingAt = std::find(waiting_.begin(), waiting_.end(), command.transfer);
        if (waitingAt != waiting_.end()) {
            waiting_.erase(waitingAt);
            continue;
        }
        for (auto& [easy, running] : active_) {
            if (running->transfer == command.transfer) {
                // Finish erases the entry this loop stands on, so the loop has to end right after
                // it.
                Finish(easy, std::nullopt);
                break;
            }
        }
    }
}

// Starts the oldest first up to the limit: with 8 allowed, 6 active and 5 waiting, two start and
// three stay. Disposed ones are dropped without using a slot, and one that fails in Begin leaves
// its slot for the next.
void CurlWorker::StartWaiting()
{
    int limit = MaxParallel();
    while (!waiting_.empty() && static_cast<int>(active_.size()) < limit) {
        auto transfer = std::move(waiting_.front());
        waiting_.pop_front();
        if (transfer->disposed.load())
            continue;
        Begin(std::move(transfer));
    }
}

void* CurlWorker::TakeEasyHandle()
{
    if (idleHandles_.empty())
        return curl_easy_init();
    void* easy = idleHandles_.back();
    idleHandles_.pop_back();
    return easy;
}

void CurlWorker::Begin(std::shared_ptr<Transfer> transfer)
{
    auto running = std::make_unique<Running>();
    running->transfer = transfer;
    running->easy = static_cast<CURL*>(TakeEasyHandle());
    if (!running->easy) {
        Fail(transfer, WebRequestResult::ConnectionError, "The web request could not be created.");
        return;
    }
    if (!transfer->downloadFile.empty()) {
        running->file = std::fopen(transfer->downloadFile.c_str(), "wb");
        if (!running->file) {
            std::string reason = std::error_code(errno, std::generic_category()).message();
            idleHandles_.push_back(running->easy);
            Fail(transfer, WebRequestResult::DataProcessingError,
                "Could not open '" + transfer->downloadFile.string() + "' for writing: " + reason + ".");
            return;
        }
    }

    // Options are set afresh each time because Finish resets a handle before it is reused.
    CURL* easy = running->easy;
    curl_easy_setopt(easy, CURLOPT_URL, transfer->url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // A server may send us on to another address, never to a local file.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile_.empty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, caFile_.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, running->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlWorker::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, running.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &CurlWorker::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, running.get());
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, static_cast<long>(std::max(0, transfer->timeoutSeconds)));

    bool hasContentType = false;
    for (const auto& header : transfer->headers) {
        hasContentType = hasContentType || StartsWithNoCase(header.name, "content-type");
        std::string line = header.name + ": " + header.value;
        running->headerList = curl_slist_append(running->headerList, line.c_str());
    }
    if (transfer->method == Method::Post) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // Points into uploadBody without copying, so it must not change while the transfer runs;
        // the explicit size lets it contain zero bytes.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->uploadBody.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer->uploadBody.size()));
        // A raw body is bytes unless the caller says otherwise (curl would call it a form).
        if (!hasContentType)
            running->headerList = curl_slist_append(running->headerList, "Content-Type: application/octet-stream");
        // No "100 Continue" round trip before the body.
        running->headerList = curl_slist_append(running->headerList, "Expect:");
    }
    // Not copied by curl either: the list is freed in Finish, after the handle has left the loop.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, running->headerList);

    // Entered before adding, because Finish looks the transfer up here; a refused handle is then
    // cleaned up and delivered like other failures.
    active_.emplace(easy, std::move(running));
    if (curl_multi_add_handle(Multi(multi_), easy) != CURLM_OK)
        Finish(easy, CURLE_FAILED_INIT);
}

void CurlWorker::CollectFinished()
{
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(Multi(multi_), &left)) {
        // Both arguments are read from the message before Finish removes the handle, which
        // invalidates the message.
        if (message->msg == CURLMSG_DONE)
            Finish(message->easy_handle, static_cast<int>(message->data.result));
    }
}

// Ends one active transfer. An empty curlCode means it was aborted, so the result is not
// delivered. Otherwise the causes are tried from the most specific: our own failure text, curl's
// error, an HTTP status of 400 or above, then success.
void CurlWorker::Finish(void* easyHandle, std::optional<int> curlCode)
{
    auto it = active_.find(easyHandle);
    if (it == active_.end())
        return;
    std::unique_ptr<Running> running = std::move(it->second);
    active_.erase(it);
    CURL* easy = running->easy;
    // Nothing happens for a handle that was never added.
    curl_multi_remove_handle(Multi(multi_), easy);
    Transfer& transfer = *running->transfer;

    long code = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    transfer.responseCode = code;
    if (!curlCode) {
        transfer.result = WebRequestResult::ConnectionError;
        transfer.error = "The request was aborted.";
    } else if (!running->failure.empty()) {
        // Checked ahead of curl's code, which would only say that the write callback stopped.
        transfer.result = WebRequestResult::DataProcessingError;
        transfer.error = running->failure;
    } else if (*curlCode != CURLE_OK) {
        auto curlResult = static_cast<CURLcode>(*curlCode);
        transfer.result = curlResult == CURLE_WRITE_ERROR || curlResult == CURLE_BAD_CONTENT_ENCODING
            ? WebRequestResult::DataProcessingError
            : WebRequestResult::ConnectionError;
        transfer.error = running->errorBuffer[0] != '\0' ? std::string(running->errorBuffer)
                                                         : std::string(curl_easy_strerror(curlResult));
    } else if (code >= 400) {
        transfer.result = WebRequestResult::ProtocolError;
        transfer.error = transfer.statusLine.empty() ? "HTTP status " + std::to_string(code) : transfer.statusLine;
    } else {
        transfer.result = WebRequestResult::Success;
    }

    if (running->file) {
        // Closing flushes the last buffered bytes, so a full disk may show up only here.
        bool closed = std::fclose(running->file) == 0;
        running->file = nullptr;
        if (!closed && transfer.result == WebRequestResult::Success) {
            transfer.result = WebRequestResult::DataProcessingError;
            transfer.error = "Could not write the response body to '" + transfer.downloadFile.string() + "'.";
        }
        // A failed download leaves no half file that could pass for a whole one.
        if (transfer.result != WebRequestResult::Success) {
            std::error_code ignored;
            std::filesystem::remove(transfer.downloadFile, ignored);
        }
    }
    curl_slist_free_all(running->headerList);
    // Drops the pointers to running, which is destroyed at the end of this method, before the
    // handle waits for reuse.
    curl_easy_reset(easy);
    idleHandles_.push_back(easy);
    if (curlCode)
        Deliver(std::move(running->transfer));
}

// For transfers that never reached active_, so there is nothing for Finish to clean up.
void CurlWorker::Fail(const std::shared_ptr<Transfer>& transfer, WebRequestResult result, std::string error)
{
    transfer->result = result;
    transfer->error = std::move(error);
    Deliver(transfer);
}

void CurlWorker::Deliver(std::shared_ptr<Transfer> transfer)
{
    // Posted after the last write to the transfer; the task's shared pointer keeps it alive even
    // if the request is gone.
    engine_.Post([transfer = std::move(transfer)] { transfer->Complete(); });
}

} // namespace engine::web::detail
