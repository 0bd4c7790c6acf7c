#pragma once

#include <memory>
#include <vector>

#include "ScriptsGameCore/UI/UIConfig.h"
#include "engine/async/Task.h"
#include "engine/core/Ref.h"
#include "engine/core/Value.h"

namespace GameCore {

class UIViewBase;
class UIManager;

// The UI manager's record of one active view (UIManager::RuntimeViewHandle), from the start of
// its load until it closes. Callers may keep it and wait on it; once disposed (config() is none) it
// stands for nothing, and its view has been destroyed.
class RuntimeViewHandle : public std::enable_shared_from_this<RuntimeViewHandle> {
public:
    RuntimeViewHandle() = default;
    RuntimeViewHandle(const RuntimeViewHandle&) = delete;
    RuntimeViewHandle& operator=(const RuntimeViewHandle&) = delete;
    virtual ~RuntimeViewHandle() = default;

    // The view; none while loading, after a failure, or once disposed (or destroyed from outside).
    engine::Ref<UIViewBase> view() const { return _view; }
    // The view's preset row; none once disposed.
    const std::shared_ptr<UIConfig>& config() const { return _config; }
    bool isDisposed() const { return !_config; }
    bool isFailedToCreateView() const { return _isFailedToCreateView; }

    // Clears config and openArgs and destroys the view's object.
    virtual void Dispose();

    // Ends once the record has a view, has failed, or is disposed.
    engine::Task<void> WaitForOpened();
    // Ends once the record is disposed.
    engine::Task<void> WaitForClosed();

    // The arguments waiting for OnOpen while the view loads.
    std::vector<engine::Value> openArgs;
    // In its layer's view stack.
    bool isStacked = false;
    // The enter animation routine has ended.
    bool isOpened = false;

private:
    friend class UIManager;

    static engine::Task<void> WaitForOpenedAsync(std::shared_ptr<RuntimeViewHandle> self);
    static engine::Task<void> WaitForClosedAsync(std::shared_ptr<RuntimeViewHandle> self);

    engine::Ref<UIViewBase> _view;
    std::shared_ptr<UIConfig> _config;
    bool _isFailedToCreateView = false;
    // A view was created for the record (it may have been destroyed since).
    bool _hadView = false;
};

} // namespace GameCore
