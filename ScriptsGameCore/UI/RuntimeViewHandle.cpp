/*
 * Ends a view's record and lets callers wait on it: both waits poll the record once a frame, and
 * Dispose changes the state they test, so it ends them.
 */
#include "ScriptsGameCore/UI/RuntimeViewHandle.h"

#include "ScriptsGameCore/UI/UIViewBase.h"
#include "engine/async/Awaiters.h"
#include "engine/content/AsyncOperationHandle.h"
#include "engine/core/GameObject.h"

namespace GameCore {

void RuntimeViewHandle::Dispose()
{
    // Cleared first, so the record already counts as disposed while its view is destroyed; a
    // second call finds no view.
    _config = nullptr;
    openArgs.clear();
    if (UIViewBase* view = _view.Get()) {
        engine::Object::Destroy(view->GetGameObject().Get());
        _view = nullptr;
    }
}

// The task holds a shared pointer, so the record outlives the wait; a shared_ptr must already own
// it.
engine::Task<void> RuntimeViewHandle::WaitForOpened() { return WaitForOpenedAsync(shared_from_this()); }

engine::Task<void> RuntimeViewHandle::WaitForClosed() { return WaitForClosedAsync(shared_from_this()); }

engine::Task<void> RuntimeViewHandle::WaitForOpenedAsync(std::shared_ptr<RuntimeViewHandle> self)
{
    if (std::shared_ptr<UIConfig> config = self->_config) {
        engine::content::AsyncOperationHandle<> load = config->prefab.OperationHandle();
        if (load.IsValid() && !load.IsDone())
            co_await load;
    }
    while (!self->_view && !self->_isFailedToCreateView && !self->isDisposed())
        co_await engine::NextFrame();
}

engine::Task<void> RuntimeViewHandle::WaitForClosedAsync(std::shared_ptr<RuntimeViewHandle> self)
{
    while (!self->isDisposed())
        co_await engine::NextFrame();
}

} // namespace GameCore
