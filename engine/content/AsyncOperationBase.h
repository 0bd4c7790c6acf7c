#pragma once
// The shared state behind operation handles: status, result, exception, completion callbacks
// and a reference count. Handles are plain values (copying one does not add a reference);
// loads add one reference per caller, Release takes one away, and the operation is destroyed
// (what it provided is released, every handle turns invalid) when the count reaches 0. An
// operation released to 0 while still running is destroyed when it completes, unless a new
// load takes it up again meanwhile. Every completion callback registered on an operation runs,
// and with a valid handle, even when an earlier one releases the last reference: the operation is
// destroyed once the last waiting callback has run.
//
// Everything runs on the main thread. Operations are started through the engine's work queue,
// so a load is never done when the call that starts it returns; completion callbacks run when
// the operation completes, and a callback added to an operation that is already done runs from
// the work queue (next frame or next Pump), never inside the call that adds it.
#include <any>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::content {

enum class AsyncOperationStatus { None, Succeeded, Failed };
// "None", "Succeeded", "Failed".
std::string_view AsyncOperationStatusName(AsyncOperationStatus status);

// Bytes a download-backed operation has fetched; all zero for operations that download nothing.
struct DownloadStatus {
    std::int64_t TotalBytes = 0;
    std::int64_t DownloadedBytes = 0;
    bool IsDone = false;
    // DownloadedBytes / TotalBytes, or 1 when done and nothing was to download.
    float Percent() const;
};

template<class T = void> class AsyncOperationHandle;

class AsyncOperationBase : public std::enable_shared_from_this<AsyncOperationBase> {
public:
    using CompletedCallback = std::function<void(AsyncOperationHandle<void>)>;
    using CallbackId = std::uint64_t;

    AsyncOperationBase();
    AsyncOperationBase(const AsyncOperationBase&) = delete;
    AsyncOperationBase& operator=(const AsyncOperationBase&) = delete;
    virtual ~AsyncOperationBase();

    AsyncOperationStatus Status() const { return status_; }
    bool IsDone() const { return done_; }
    const std::any& Result() const { return result_; }
    std::exception_ptr OperationException() const { return exception_; }
    // The message of OperationException, or "" when there is none.
    std::string ExceptionMessage() const;
    // What the operation loads, for messages ("Asset Assets/x.prefab", "Catalog ...").
    virtual std::string DebugName() const = 0;
    // 0..1; 1 once done.
    virtual float PercentComplete() const { return done_ ? 1.0f : 0.0f; }
    virtual DownloadStatus GetDownloadStatus() const;

    // Handle versions: an operation that has been destroyed has a new version, so every handle
    // made before tests invalid.
    std::uint32_t Version() const { return version_; }
    bool IsDestroyed() const { return destroyed_; }
    int ReferenceCount() const { return refCount_; }
    void IncrementReferenceCount();
    void DecrementReferenceCount();

    CallbackId AddCompleted(CompletedCallback callback);
    // False when no callback with that id is waiting (it ran or was removed).
    bool RemoveCompleted(CallbackId id);

    // Runs Execute from the engine's work queue (once).
    void Start();
    // Blocks until done by running the engine's queued work; false (with an error logged) when
    // the operation cannot complete without frames passing.
    bool WaitForCompletion();

protected:
    // The work; calls Complete now or later.
    virtual void Execute() = 0;
    // Called by WaitForCompletion when pumping the queue did not finish the operation: do the
    // rest now if possible (a provider that can load synchronously).
    virtual void InvokeWaitForCompletion() { }
    // Releases what the operation holds (provided objects, dependencies).
    virtual void Destroy() { }
    // The last reference went while the operation still runs; it is destroyed once it completes.
    // An operation with work in flight (a download) stops it here, so nothing of it goes on
    // writing after its owner has let go.
    virtual void ReleasedWhileRunning() { }

    // Sets the outcome and runs the callbacks; later calls are ignored.
    void Complete(std::any result, bool success, std::exception_ptr exception);
    void CompleteWithError(std::exception_ptr exception) { Complete({}, false, std::move(exception)); }
    bool HasStarted() const { return started_; }

private:
    void RunExecute();
    void DestroyNow();
    void DestroyIfReleased();

    struct Waiting {
        CallbackId id;
        CompletedCallback callback;
    };

    AsyncOperationStatus status_ = AsyncOperationStatus::None;
    bool done_ = false;
    bool started_ = false;
    bool executing_ = false;
    bool destroyed_ = false;
    bool destroyWhenDone_ = false;
    bool delivering_ = false;
    int refCount_ = 1;
    std::uint32_t version_ = 0;
    std::any result_;
    std::exception_ptr exception_;
    std::vector<Waiting> callbacks_;
    CallbackId lastCallbackId_ = 0;
};

// An operation whose outcome is known when it is made (a failed lookup, a list of locations):
// it completes from the work queue like every other.
class CompletedOperation final : public AsyncOperationBase {
public:
    CompletedOperation(std::string debugName, std::any result, bool success, std::exception_ptr exception);
    std::string DebugName() const override { return debugName_; }

protected:
    void Execute() override;

private:
    std::string debugName_;
    std::any pendingResult_;
    bool pendingSuccess_;
    std::exception_ptr pendingException_;
};

} // namespace engine::content
