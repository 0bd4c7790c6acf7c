// UIManager: closing, the view stack of the normal layer, the Escape key, the blockers and the
// mask, the canvas layout, the camera and safe area, and the small services.
#include <algorithm>
#include <exception>

#include "ScriptsGameCore/Common/EngineExt.h"
#include "ScriptsGameCore/Common/ResolutionManager.h"
#include "ScriptsGameCore/UI/UIManager.h"
#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/localization/Locale.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace GameCore {
namespace {

std::string TextOf(const UIViewBase& view)
{
    return view.GetGameObject()->GetName() + " (" + engine::TypeNameOf(typeid(view)) + ")";
}

// OnClose and the close event are the view's code: whatever they throw is logged and the close
// goes on.
void NotifyClose(UIViewBase& view)
{
    // OnClose and the event share one try block, so a throw from OnClose also skips onCloseEvent.
    try {
        view.OnClose();
        if (view.onCloseEvent)
            view.onCloseEvent();
    } catch (const std::exception& error) {
        engine::Log::Exception(error);
    } catch (...) {
        engine::Log::Exception(std::current_exception());
    }
}

} // namespace

// --- Closing ---------------------------------------------------------------------------------------

void UIManager::CloseView(engine::Ref<UIViewBase> view)
{
    UIViewBase* target = view.Get();
    if (!target) {
        engine::Log::Error("Fail to close view: invalid view");
        return;
    }
    // This shared copy keeps the record alive after the view's own handle is cleared below; the
    // stack step and Dispose still need it.
    std::shared_ptr<RuntimeViewHandle> record = target->internalHandle;
    if (!record || record->isDisposed()) {
        engine::Log::Error("Fail to close view: invalid view handle: " + TextOf(*target));
        return;
    }
    const std::shared_ptr<UIConfig> config = record->config();
    // Cleared before the view is notified: a handler that calls CloseView on the same view finds
    // no record and stops at the error above, so the close cannot run twice.
    target->internalHandle = nullptr;
    target->variableHandle = nullptr;
    RemoveActive(config->name, *record);

    NotifyClose(*target);

    // The stack step has to come before Dispose. Once IsGone holds for a record, PeekViewStack
    // drops it and reports the view below as the top, and PopViewStack would then reveal nothing.
    if (record->isStacked)
        PopViewStack(record);
    if (config->releaseAssetOnClose && config->prefab.IsValid()) {
        // The key is logged before the release, while the reference is still known to be valid.
        engine::Log::Info("Release view asset: [" + config->prefab.RuntimeKey() + "]");
        config->prefab.ReleaseAsset();
    }
    record->Dispose();
}

void UIManager::CloseView(const std::string& viewName)
{
    // An unknown name is ignored silently, unlike an invalid reference in the other overload,
    // which logs an error.
    std::shared_ptr<RuntimeViewHandle> record = FindRecord(viewName);
    if (!record)
        return;
    // A live view goes through the other overload, which does the notification, the stack step and
    // the asset release.
    if (engine::Ref<UIViewBase> view = record->_view; view && !record->isDisposed()) {
        CloseView(view);
        return;
    }
    // Still loading, preloading tables, failed, or destroyed from outside: the pending load opens
    // nothing, and every wait on the record ends.
    RemoveActive(viewName, *record);
    // Neither OnClose nor onCloseEvent is called on this path.
    record->Dispose();
}

void UIManager::CloseAllView(bool notifyClose)
{
    // Taken out first: a handler that opens or closes views meanwhile works on the new state, and
    // never on a record this loop is about to dispose.
    std::vector<std::pair<std::string, std::shared_ptr<RuntimeViewHandle>>> closing;
    closing.swap(_activeViews);
    for (auto& entry : closing) {
        const std::shared_ptr<RuntimeViewHandle>& record = entry.second;
        // A handler called earlier in this loop may have closed another view through its
        // reference, which disposes a record still listed here.
        if (record->isDisposed())
            continue;
        if (notifyClose)
            if (engine::Ref<UIViewBase> view = record->_view)
                NotifyClose(*view);
        // The view stack is not popped here, so no covered view is shown again while everything
        // closes. This loop does not apply releaseAssetOnClose either.
        record->Dispose();
    }
}

void UIManager::ReleaseUnusedAssets()
{
    engine::Log::Info("[UI] Release unused assets");
    if (!_preset)
        return;
    // A prefab is released only when its reference is valid and FindActive reports nothing under
    // the row's name, so a view in use keeps its asset.
    for (const auto& row : _preset->uiViews)
        if (row && row->prefab.IsValid() && !FindActive(row->name))
            row->prefab.ReleaseAsset();
}

// --- The view stack --------------------------------------------------------------------------------

std::shared_ptr<RuntimeViewHandle> UIManager::PeekViewStack(std::vector<std::shared_ptr<RuntimeViewHandle>>& stack)
{
    // Trims only from the back, so a gone record lower down stays until it reaches the top. With A
    // at the bottom and gone B and C above it, C and B are popped and A is returned. A null result
    // means the stack is now empty.
    while (!stack.empty()) {
        std::shared_ptr<RuntimeViewHandle> top = stack.back();
        if (!IsGone(*top))
            return top;
        stack.pop_back();
    }
    return nullptr;
}

void UIManager::PushViewStack(const std::shared_ptr<RuntimeViewHandle>& record)
{
    // The layer value is used directly as an index, so it must lie within _layers. A layer without
    // a viewStack leaves isStacked false, and CloseView then skips the pop.
    RuntimeLayer& layer = _layers[static_cast<std::size_t>(record->config()->layer)];
    if (!layer.viewStack)
        return;
    std::vector<std::shared_ptr<RuntimeViewHandle>>& stack = *layer.viewStack;
    std::shared_ptr<RuntimeViewHandle> top = PeekViewStack(stack);
    // A record already on top stays as it is: nothing is hidden and no second entry is added.
    if (top == record)
        return;
    if (top) {
        engine::Ref<UIViewBase> hidden = top->_view;
        // OnHide runs while the object is still active. It is view code and may destroy the view,
        // so the reference is tested again before the object is touched.
        hidden->OnHide();
        if (hidden)
            hidden->GetGameObject()->SetActive(false);
    }
    // A record that is already stacked moves to the top instead of appearing twice: pushing A onto
    // A, B, C hides C and leaves B, C, A.
    if (record->isStacked)
        stack.erase(std::remove(stack.begin(), stack.end(), record), stack.end());
    stack.push_back(record);
    record->isStacked = true;
}

void UIManager::PopViewStack(const std::shared_ptr<RuntimeViewHandle>& record)
{
    const int layerIndex = static_cast<int>(record->config()->layer);
    RuntimeLayer& layer = _layers[static_cast<std::size_t>(layerIndex)];
    if (!layer.viewStack)
        return;
    std::vector<std::shared_ptr<RuntimeViewHandle>>& stack = *layer.viewStack;
    // The top is read before the erase, because only the removal of the top record may reveal
    // another view.
    std::shared_ptr<RuntimeViewHandle> top = PeekViewStack(stack);
    if (stack.empty()) {
        engine::Log::Warning("PopViewStack: view stack is empty for layer "
            + std::string(EUILayerName(layerIndex).value_or(std::to_string(layerIndex))));
        return;
    }
    stack.erase(std::remove(stack.begin(), stack.end(), record), stack.end());
    record->isStacked = false;
    // Closing a covered view changes nothing on screen: with A below B, removing A leaves B as it
    // was. Removing B instead goes on to reveal A.
    if (top != record)
        return;
    std::shared_ptr<RuntimeViewHandle> next = PeekViewStack(stack);
    if (!next)
        return;
    engine::Ref<UIViewBase> revealed = next->_view;
    // The object is activated before OnShow so that the hook works on an active view. The
    // arguments are empty because the stack does not keep those of the original opening.
    revealed->GetGameObject()->SetActive(true);
    revealed->OnShow({});
    // OnShow may destroy the view, hence the test. The binder runs here so that the bound values
    // are refreshed at once instead of at the next LateUpdate.
    if (revealed)
        revealed->UpdateBinder();
}

// --- Escape ----------------------------------------------------------------------------------------

void UIManager::OnEscapePressed(const engine::input::CallbackContext&)
{
    if (!_isEscapeKeyEnabled)
        return;
    // Unscaled time keeps the interval running while the game's time scale is zero.
    const float now = engine::Time::UnscaledTime();
    // A stored time of zero or less counts as no earlier press. An ignored press does not move the
    // stored time, so the interval is measured from the last accepted one.
    if (_lastEscapeKeyPressedTime > 0 && now - _lastEscapeKeyPressedTime < EscapeKeyPressInterval) {
        engine::Log::Info("Ignore ESC press: too soon");
        return;
    }
    // Stored before a view is looked up, so a press that finds no view also starts the interval.
    _lastEscapeKeyPressedTime = now;
    if (engine::Ref<UIViewBase> view = GetTopMostViewHandlesEscape())
        view->OnEscapePressed();
}

engine::Ref<UIViewBase> UIManager::GetTopMostViewHandlesEscape()
{
    if (_layers.size() > 1) {
        if (engine::Transform* root = _layers[1].root.Get()) {
            // Layer 1 is searched before the stack of the first layer, from its last child to its
            // first, so the most recent sibling in the hierarchy gets the key first.
            for (int i = root->ChildCount() - 1; i >= 0; --i) {
                engine::Ref<UIViewBase> view = root->GetChild(i)->GetGameObject()->GetComponent<UIViewBase>();
                if (!view || !view->CanCloseWithEscape())
                    continue;
                // A view without a record, such as one placed by hand, is passed over, as is one
                // whose config refuses the key; the search then continues with the next sibling.
                const std::shared_ptr<RuntimeViewHandle>& record = view->internalHandle;
                if (record && !record->isDisposed() && record->config()->canHandleEscapeKey)
                    return view;
            }
        }
    }
    if (_layers.empty() || !_layers.front().viewStack)
        return nullptr;
    const std::vector<std::shared_ptr<RuntimeViewHandle>>& stack = *_layers.front().viewStack;
    // Walks the stack from the top without changing it. PeekViewStack trims gone records only at
    // the back, so they can still sit between live ones and are skipped here.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        const RuntimeViewHandle& record = **it;
        if (IsGone(record))
            continue;
        if (record.config()->canHandleEscapeKey && record._view)
            return record._view;
    }
    return nullptr;
}

// --- Blockers and mask -----------------------------------------------------------------------------

void UIManager::BlockInput(bool enable)
{
    if (touchBlockerCommon)
        touchBlockerCommon->SetActive(enable);
}

void UIManager::BlockInputWhenPageAnim(bool enable)
{
    if (touchBlockerForPageAnim)
        touchBlockerForPageAnim->SetActive(enable);
}

void UIManager::ShowMask(bool enable)
{
    engine::ui::Image* mask = screenMask.Get();
    if (!mask)
        return;
    // The opacity is set before the mask is activated, so it never appears with an old value.
    // Hiding leaves the opacity alone.
    if (enable)
        EngineExt::SetOpacity(mask, 64);
    mask->GetGameObject()->SetActive(enable);
}

// --- Layout, camera, safe area ---------------------------------------------------------------------

void UIManager::OnResolutionChanged()
{
    engine::Log::Info("UIManager: OnResolutionChanged");
    ResolutionManager::UpdateUIRect(*this);
}

engine::Ref<engine::Transform> UIManager::CanvasRoot()
{
    engine::ui::RectTransform* root = canvasRoot.Get();
    return root ? engine::Ref<engine::Transform>(&root->GetTransform()) : nullptr;
}

std::vector<engine::Ref<engine::ui::RectTransform>> UIManager::ViewRootList()
{
    std::vector<engine::Ref<engine::ui::RectTransform>> roots;
    roots.reserve(layerRootList.size());
    // A missing root gives a null entry instead of being left out, so an index here refers to the
    // same layer as in layerRootList.
    for (const auto& root : layerRootList)
        roots.push_back(root ? root->GetComponent<engine::ui::RectTransform>() : nullptr);
    return roots;
}

engine::Ref<engine::ui::RectTransform> UIManager::BorderRoot()
{
    return borderMask ? borderMask->GetComponent<engine::ui::RectTransform>() : nullptr;
}

void UIManager::SetupCamera(engine::Ref<engine::camera::Camera> mainCamera, engine::Rect)
{
    if (uiCamera && mainCamera)
        EngineExt::AddOverlayCamera(*mainCamera, *uiCamera);
    // Before the resolution manager's first layout there is no info: the default safe area stays.
    engine::Ref<ResolutionManager> resolution = ResolutionManager::Instance();
    // Holding the info through a shared pointer keeps both corners from the same layout result
    // while they are copied.
    if (std::shared_ptr<const ResolutionInfo> info = resolution ? resolution->Current() : nullptr) {
        _safeAreaMin = info->safeAreaMin;
        _safeAreaMax = info->safeAreaMax;
    }
    // Raised even when there is no info, so listeners always receive the values currently held.
    OnSafeAreaChanged.Invoke(_safeAreaMin, _safeAreaMax);
}

void UIManager::OnLocaleChanged(engine::localization::Locale* locale)
{
    // A null locale is accepted and logged as an empty name.
    engine::Log::Info("UI locale changed: " + (locale ? locale->ToString() : std::string()));
}

// --- Services --------------------------------------------------------------------------------------

engine::Ref<engine::Transform> UIManager::uiEffectRoot() const
{
    return layerRootList.empty() ? nullptr : layerRootList.back();
}

int UIManager::GetPopupViewCount() const
{
    // Entry 1 is the layer that GetTopMostViewHandlesEscape searches first. The result counts the
    // root's children, not records, so anything else parented there is included.
    if (layerRootList.size() < 2 || !layerRootList[1])
        return 0;
    return layerRootList[1]->ChildCount();
}

} // namespace GameCore
