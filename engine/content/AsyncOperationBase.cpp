/*
 * Carries an operation from its start through completion to destruction. Start posts RunExecute to
 * the work queue, Execute leads to Complete, and Complete stores the outcome and runs the waiting
 * callbacks. Destruction after a release needs the count at 0, the operation done, no delivery
 * under way and no callback waiting, so a release, a finished delivery and a removed callback each
 * call DestroyIfReleased. The flags and the callback list have no locks and rely on the single
 * main thread.
 */
#include "engine/content/AsyncOperationBase.h"

#include "engine/content/AsyncOperationHandle.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine::content {

std::string_view AsyncOperationStatusName(AsyncOperationStatus status)
{
    switch (status) {
    case AsyncOperationStatus::Succeeded:
        return "Succeeded";
    case AsyncOperationStatus::Failed:
        return "Failed";
    case AsyncOperationStatus::None:
        break;
    }
    return "None";
}

float DownloadStatus::Percent() const
{
    // 250 of 1000 bytes gives 0.25; with no known total the result is 0 until IsDone, then 1.
    if (TotalBytes > 0) {
        return static_cast<float>(static_cast<double>(DownloadedBytes) / static_cast<double>(TotalBytes));
    }
    return IsDone ? 1.0f : 0.0f;
}

AsyncOperationBase::AsyncOperationBase() = default;
AsyncOperationBase::~AsyncOperationBase() = default;

std::string AsyncOperationBase::ExceptionMessage() const
{
    if (!exception_) {
        return {};
    }
    try {
        std::rethrow_exception(exception_);
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "unknown exception";
    }
}

DownloadStatus AsyncOperationBase::GetDownloadStatus() const { return DownloadStatus {0, 0, done_}; }

void AsyncOperationBase::IncrementReferenceCount()
{
    if (destroyed_) {
        return;
    }
    ++refCount_;
    // Taking up an operation that was released to 0 while running cancels its pending destruction.
    destroyWhenDone_ = false;
}

void AsyncOperationBase::DecrementReferenceCount()
{
    // The count starts at 1 for the creator, and a release beyond 0 is ignored.
    if (destroyed_ || refCount_ <= 0) {
        return;
    }
    if (--refCount_ > 0) {
        return;
    }
    // Every callback registered on the operation still hears of its completion, whatever an earlier
    // one does with its handle: the operation goes once the last of them has run.
    destroyWhenDone_ = true;
    if (!done_) {
        // The flag is set before this call, so if the override completes the operation at once,
        // Complete can destroy it; keep holds the object alive until the call returns.
        auto keep = shared_from_this();
        ReleasedWhileRunning();
        return;
    }
    DestroyIfReleased();
}

void AsyncOperationBase::DestroyIfReleased()
{
    if (destroyWhenDone_ && refCount_ == 0 && done_ && !delivering_ && callbacks_.empty()) {
        DestroyNow();
    }
}

void AsyncOperationBase::DestroyNow()
{
    if (destroyed_) {
        return;
    }
    auto keep = shared_from_this();
    // Set before Destroy so that calls coming back in from there do nothing. The result is reset
    // last, so an override of Destroy can still read it.
    destroyed_ = true;
    ++version_;
    callbacks_.clear();
    Destroy();
    result_.reset();
}

AsyncOperationBase::CallbackId AsyncOperationBase::AddCompleted(CompletedCallback callback)
{
    if (!callback || destroyed_) {
        return 0;
    }
    const CallbackId id = ++lastCallbackId_;
    if (!done_) {
        callbacks_.push_back({id, std::move(callback)});
        return id;
    }
    // Already done: deliver from the work queue, unless removed before then.
    callbacks_.push_back({id, std::move(callback)});
    std::weak_ptr<AsyncOperationBase> weak = shared_from_this();
    Engine::Current().Post([weak, id] {
        auto self = weak.lock();
        if (!self || self->destroyed_) {
            return;
        }
        for (auto it = self->callbacks_.begin(); it != self->callbacks_.end(); ++it) {
            if (it->id != id) {
                continue;
            }
            // Moved out and erased before it runs, because the callback may itself add or remove
            // callbacks and invalidate the iterator.
            CompletedCallback run = std::move(it->callback);
            self->callbacks_.erase(it);
            // Holds off destruction while the callback runs; a release made inside it takes effect
            // at DestroyIfReleased below.
            self->delivering_ = true;
            try {
                run(AsyncOperationHandle<>(self));
            } catch (const std::exception& error) {
                Log::Exception(error);
            }
            self->delivering_ = false;
            self->DestroyIfReleased();
            return;
        }
    });
    return id;
}

bool AsyncOperationBase::RemoveCompleted(CallbackId id)
{
    for (auto it = callbacks_.begin(); it != callbacks_.end(); ++it) {
        if (it->id == id) {
            callbacks_.erase(it);
            // This callback may have been the last thing keeping a released operation alive.
            DestroyIfReleased();
            return true;
        }
    }
    return false;
}

void AsyncOperationBase::Start()
{
    if (started_) {
        return;
    }
    started_ = true;
    std::weak_ptr<AsyncOperationBase> weak = shared_from_this();
    Engine::Current().Post([weak] {
        if (auto self = weak.lock()) {
            self->RunExecute();
        }
    });
}

void AsyncOperationBase::RunExecute()
{
    // executing_ is not cleared again, so Execute runs once whether the queued task or
    // WaitForCompletion gets here first.
    if (executing_ || done_ || destroyed_) {
        return;
    }
    executing_ = true;
    auto keep = shared_from_this();
    try {
        Execute();
    } catch (...) {
        Complete({}, false, std::current_exception());
    }
}

bool AsyncOperationBase::WaitForCompletion()
{
    if (done_) {
        return true;
    }
    auto keep = shared_from_this();
    Engine& engine = Engine::Current();
    // The first pump may finish the operation through its queued start; only if not is the work
    // run directly and the queue pumped again for what that posted.
    engine.Pump();
    if (!done_) {
        RunExecute();
        InvokeWaitForCompletion();
        engine.Pump();
    }
    if (!done_) {
        Log::Error("WaitForCompletion: " + DebugName() + " cannot complete without frames passing");
        return false;
    }
    return true;
}

void AsyncOperationBase::Complete(std::any result, bool success, std::exception_ptr exception)
{
    if (done_ || destroyed_) {
        return;
    }
    auto keep = shared_from_this();
    done_ = true;
    status_ = success ? AsyncOperationStatus::Succeeded : AsyncOperationStatus::Failed;
    result_ = std::move(result);
    exception_ = std::move(exception);
    // Delivery walks a local list, so a callback added meanwhile goes to the work queue without
    // disturbing the loop. RemoveCompleted no longer finds the ones moved here.
    std::vector<Waiting> callbacks = std::move(callbacks_);
    callbacks_.clear();
    delivering_ = true;
    for (auto& waiting : callbacks) {
        // One failing callback must not keep the others from hearing of the completion.
        try {
            waiting.callback(AsyncOperationHandle<>(keep));
        } catch (const std::exception& error) {
            Log::Exception(error);
        }
    }
    delivering_ = false;
    DestroyIfReleased();
}

CompletedOperation::CompletedOperation(
    std::string debugName, std::any result, bool success, std::exception_ptr exception)
    : debugName_(std::move(debugName)),
      pendingResult_(std::move(result)),
      pendingSuccess_(success),
      pendingException_(std::move(exception))
{
}

void CompletedOperation::Execute()
{
    // Moving the stored outcome out is fine because RunExecute calls this once.
    Complete(std::move(pendingResult_), pendingSuccess_, std::move(pendingException_));
}

} // namespace engine::content
