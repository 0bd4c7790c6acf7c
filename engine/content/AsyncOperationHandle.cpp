/*
 * Forwards calls on an untyped handle to its shared operation, after checking that the handle is
 * still valid. An invalid handle gets a neutral answer instead: an empty result, id 0 or false.
 * Whoever calls Acquire must also call Release, because copying a handle leaves the operation's
 * count alone.
 */
#include "engine/content/AsyncOperationHandle.h"

#include "engine/core/Engine.h"

namespace engine::content {

namespace {
const std::any& NoResult()
{
    // Static, so the reference handed out stays good after the call returns.
    static const std::any none;
    return none;
}
} // namespace

const std::any& AsyncOperationHandle<void>::Result() const { return IsValid() ? operation_->Result() : NoResult(); }

AsyncOperationBase::CallbackId AsyncOperationHandle<void>::Completed(
    std::function<void(AsyncOperationHandle<>)> callback) const
{
    if (!IsValid()) {
        return 0;
    }
    return operation_->AddCompleted(std::move(callback));
}

bool AsyncOperationHandle<void>::RemoveCompleted(AsyncOperationBase::CallbackId id) const
{
    return IsValid() && operation_->RemoveCompleted(id);
}

void AsyncOperationHandle<void>::OnCompleted(std::function<void()> callback) const
{
    if (!IsValid()) {
        // Nothing will ever complete; an awaiter must not wait for good.
        Engine::Current().Post(std::move(callback));
        return;
    }
    operation_->AddCompleted([callback = std::move(callback)](const AsyncOperationHandle<>&) { callback(); });
}

const std::any& AsyncOperationHandle<void>::WaitForCompletion() const
{
    if (!IsValid()) {
        return NoResult();
    }
    operation_->WaitForCompletion();
    // Goes through Result to check validity again, since the wait may have ended the operation.
    return Result();
}

AsyncOperationHandle<> AsyncOperationHandle<void>::Acquire() const
{
    if (IsValid()) {
        operation_->IncrementReferenceCount();
    }
    return *this;
}

void AsyncOperationHandle<void>::Release() const
{
    if (IsValid()) {
        operation_->DecrementReferenceCount();
    }
}

} // namespace engine::content
