#pragma once
// A content handle that a routine holds across its waits: released by Release(), or, when the
// routine's frame is destroyed first (its component destroyed or deactivated mid-wait), by the
// destructor, so no reference outlives the routine. A download given `stopOnDrop` is also stopped
// then, so it does not go on writing into the cache for nobody.
#include <functional>
#include <utility>

#include "engine/content/AsyncOperationHandle.h"

namespace GameCore {

template<class T = void> class OwnedHandle {
public:
    using Stop = std::function<void(const engine::content::AsyncOperationHandle<>&)>;

    explicit OwnedHandle(engine::content::AsyncOperationHandle<T> handle, Stop stopOnDrop = {})
        : _handle(std::move(handle)), _stopOnDrop(std::move(stopOnDrop))
    {
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    ~OwnedHandle()
    {
        if (_owned && _handle.IsValid()) {
            if (_stopOnDrop && !_handle.IsDone()) {
                _stopOnDrop(_handle);
            }
            _handle.Release();
        }
    }

    const engine::content::AsyncOperationHandle<T>& Get() const { return _handle; }
    const engine::content::AsyncOperationHandle<T>* operator->() const { return &_handle; }

    void Release()
    {
        if (_owned) {
            _owned = false;
            _handle.Release();
        }
    }

private:
    engine::content::AsyncOperationHandle<T> _handle;
    Stop _stopOnDrop;
    bool _owned = true;
};

} // namespace GameCore
