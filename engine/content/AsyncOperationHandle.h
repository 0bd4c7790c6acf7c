#pragma once
// A caller's view of a content operation: AsyncOperationHandle<> (untyped) and
// AsyncOperationHandle<T> (the result as T). Handles are values; IsValid turns false once the
// operation has been destroyed (its last reference released), after which every other query
// returns a neutral value. Results of engine object types (GameObject, TextAsset, a config
// type) are Ref<T>, which also turns false once the object is unloaded; other results (a list
// of locations, a locator) are the value itself.
//
// A handle can be awaited in an engine::Task (co_await handle), waited for synchronously
// (WaitForCompletion pumps the engine's work queue on the main thread), and subscribed to
// (Completed); Release gives up the reference the call that made the handle took.
#include <any>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "engine/content/AsyncOperationBase.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine::content {

template<class T> struct OperationResult {
    using Type = T;
    static const T& From(const std::any& value)
    {
        static const T none {};
        const T* stored = std::any_cast<T>(&value);
        return stored ? *stored : none;
    }
};

template<class T>
requires std::is_base_of_v<Object, T>
struct OperationResult<T> {
    using Type = Ref<T>;
    static Ref<T> From(const std::any& value)
    {
        const Ref<Object>* stored = std::any_cast<Ref<Object>>(&value);
        return stored ? stored->Cast<T>() : Ref<T>();
    }
};

template<> class AsyncOperationHandle<void> {
public:
    AsyncOperationHandle() = default;
    explicit AsyncOperationHandle(std::shared_ptr<AsyncOperationBase> operation)
        : operation_(std::move(operation)), version_(operation_ ? operation_->Version() : 0)
    {
    }

    bool IsValid() const { return operation_ && !operation_->IsDestroyed() && operation_->Version() == version_; }
    bool IsDone() const { return IsValid() && operation_->IsDone(); }
    AsyncOperationStatus Status() const { return IsValid() ? operation_->Status() : AsyncOperationStatus::None; }
    const std::any& Result() const;
    std::exception_ptr OperationException() const { return IsValid() ? operation_->OperationException() : nullptr; }
    std::string DebugName() const { return IsValid() ? operation_->DebugName() : std::string("InvalidHandle"); }
    float PercentComplete() const { return IsValid() ? operation_->PercentComplete() : 0.0f; }
    DownloadStatus GetDownloadStatus() const { return IsValid() ? operation_->GetDownloadStatus() : DownloadStatus {}; }
    int ReferenceCount() const { return IsValid() ? operation_->ReferenceCount() : 0; }

    // `callback` runs once on the main thread when the operation completes (from the work queue
    // when it is already done). Returns an id for RemoveCompleted; 0 for an invalid handle.
    AsyncOperationBase::CallbackId Completed(std::function<void(AsyncOperationHandle<>)> callback) const;
    bool RemoveCompleted(AsyncOperationBase::CallbackId id) const;
    // For co_await (engine::OperationAwaiter).
    void OnCompleted(std::function<void()> callback) const;

    // Blocks until done; returns the result (empty on failure or when it cannot complete).
    const std::any& WaitForCompletion() const;

    template<class U = void> AsyncOperationHandle<U> Convert() const { return AsyncOperationHandle<U>(operation_, version_); }

    // Another reference on the same operation (a second owner that releases separately).
    AsyncOperationHandle Acquire() const;
    // Gives up one reference; the handle itself keeps its value (and turns invalid once the
    // operation is destroyed).
    void Release() const;

    const std::shared_ptr<AsyncOperationBase>& Operation() const { return operation_; }

    friend bool operator==(const AsyncOperationHandle& a, const AsyncOperationHandle& b)
    {
        return a.operation_ == b.operation_ && a.version_ == b.version_;
    }

private:
    template<class U> friend class AsyncOperationHandle;
    AsyncOperationHandle(std::shared_ptr<AsyncOperationBase> operation, std::uint32_t version)
        : operation_(std::move(operation)), version_(version)
    {
    }

    std::shared_ptr<AsyncOperationBase> operation_;
    std::uint32_t version_ = 0;
};

template<class T> class AsyncOperationHandle {
public:
    using ResultType = typename OperationResult<T>::Type;

    AsyncOperationHandle() = default;
    explicit AsyncOperationHandle(std::shared_ptr<AsyncOperationBase> operation) : untyped_(std::move(operation)) { }
    // Implicit: a typed handle is usable wherever the untyped form is asked for.
    operator AsyncOperationHandle<>() const { return untyped_; }

    bool IsValid() const { return untyped_.IsValid(); }
    bool IsDone() const { return untyped_.IsDone(); }
    AsyncOperationStatus Status() const { return untyped_.Status(); }
    decltype(auto) Result() const { return OperationResult<T>::From(untyped_.Result()); }
    std::exception_ptr OperationException() const { return untyped_.OperationException(); }
    std::string DebugName() const { return untyped_.DebugName(); }
    float PercentComplete() const { return untyped_.PercentComplete(); }
    DownloadStatus GetDownloadStatus() const { return untyped_.GetDownloadStatus(); }
    int ReferenceCount() const { return untyped_.ReferenceCount(); }

    AsyncOperationBase::CallbackId Completed(std::function<void(AsyncOperationHandle<T>)> callback) const
    {
        if (!callback) {
            return 0;
        }
        return untyped_.Completed(
            [callback = std::move(callback)](AsyncOperationHandle<> done) { callback(done.Convert<T>()); });
    }
    bool RemoveCompleted(AsyncOperationBase::CallbackId id) const { return untyped_.RemoveCompleted(id); }
    void OnCompleted(std::function<void()> callback) const { untyped_.OnCompleted(std::move(callback)); }

    decltype(auto) WaitForCompletion() const
    {
        untyped_.WaitForCompletion();
        return Result();
    }

    // The same operation seen as another result type (void: the untyped form).
    template<class U = void> AsyncOperationHandle<U> Convert() const { return untyped_.template Convert<U>(); }

    AsyncOperationHandle Acquire() const { return untyped_.Acquire().template Convert<T>(); }
    void Release() const { untyped_.Release(); }
    const std::shared_ptr<AsyncOperationBase>& Operation() const { return untyped_.Operation(); }

    friend bool operator==(const AsyncOperationHandle& a, const AsyncOperationHandle& b)
    {
        return a.untyped_ == b.untyped_;
    }

private:
    template<class U> friend class AsyncOperationHandle;
    AsyncOperationHandle(std::shared_ptr<AsyncOperationBase> operation, std::uint32_t version)
        : untyped_(std::move(operation), version)
    {
    }

    AsyncOperationHandle<> untyped_;
};

} // namespace engine::content
