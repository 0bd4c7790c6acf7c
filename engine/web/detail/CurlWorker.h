#pragma once
// The one thread that runs every transfer of an engine on one curl multi loop. Transfers beyond the
// parallel limit wait in a queue of our own, so a transfer's timeout only starts once it really runs.
// Each finished transfer is handed back to the main thread through Engine::Post.
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/web/detail/Transfer.h"

namespace engine {
class Engine;
}

namespace engine::web::detail {

class CurlWorker {
public:
    // `caFile`: the bundle of trusted certificates to use instead of the system's (empty: system).
    CurlWorker(Engine& engine, std::filesystem::path caFile, int maxParallel);
    CurlWorker(const CurlWorker&) = delete;
    CurlWorker& operator=(const CurlWorker&) = delete;
    // Stops the thread and drops every transfer unfinished: none of them completes afterwards.
    ~CurlWorker();

    // Thread-safe. The thread starts with the first transfer.
    void Start(std::shared_ptr<Transfer> transfer);
    void Cancel(const std::shared_ptr<Transfer>& transfer);
    // At least 1.
    void SetMaxParallel(int count);
    int MaxParallel() const;

    // Called by curl on the worker thread; public so the C callbacks can reach them.
    struct Running;
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user);
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user);

private:
    struct Command {
        enum class Kind { Start, Cancel } kind;
        std::shared_ptr<Transfer> transfer;
    };

    void Run();
    void Apply(std::vector<Command>& commands);
    void StartWaiting();
    void Begin(std::shared_ptr<Transfer> transfer);
    void CollectFinished();
    // Ends an active transfer; `curlCode` is its curl result, or nullopt when it was cancelled.
    void Finish(void* easy, std::optional<int> curlCode);
    // Completes a transfer that never reached curl.
    void Fail(const std::shared_ptr<Transfer>& transfer, WebRequestResult result, std::string error);
    void Deliver(std::shared_ptr<Transfer> transfer);
    void* TakeEasyHandle();

    Engine& engine_;
    const std::filesystem::path caFile_;
    void* multi_ = nullptr;

    mutable std::mutex mutex_;
    std::vector<Command> commands_;
    bool stopping_ = false;
    int maxParallel_;
    std::thread thread_;

    // Worker thread only (and the destructor, once the thread has ended).
    std::deque<std::shared_ptr<Transfer>> waiting_;
    std::unordered_map<void*, std::unique_ptr<Running>> active_;
    std::vector<void*> idleHandles_;
};

} // namespace engine::web::detail
