#pragma once
// The manager singleton that owns every view of the running game. Its object template
// ("Assets/Art/scene/main/prefab/ui_manager.prefab") holds the layer canvases, the touch blockers,
// the screen mask, the UI camera and the popup sound; its preset names the views. Views open by
// name on three layers; normal-layer views form a stack (the top one shows, the ones below are
// hidden), the Escape key goes to the topmost view that takes it, and each active view has a
// record (RuntimeViewHandle) that callers may keep and wait on.
//
//     co_await GameCore::UIManager::WaitForInstanceReady();   // after Instance(): the preset loaded
//     auto shop = co_await GameCore::UIManager::Instance()->OpenViewAsync<ShopView>("Shop", {gold});
//     ...
//     GameCore::UIManager::Instance()->CloseView("Shop");
//
// Everything runs on the main thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ScriptsGameCore/Common/IUIManager.h"
#include "ScriptsGameCore/Common/Singleton.h"
#include "ScriptsGameCore/UI/EUILayer.h"
#include "ScriptsGameCore/UI/RuntimeViewHandle.h"
#include "ScriptsGameCore/UI/UIConfig.h"
#include "ScriptsGameCore/UI/UIPreset.h"
#include "ScriptsGameCore/UI/UIViewBase.h"
#include "ScriptsGameCore/UI/VariableGroupHandle.h"
#include "engine/async/Awaiters.h"
#include "engine/async/DestroyCancellationToken.h"
#include "engine/async/Task.h"
#include "engine/content/AssetReference.h"
#include "engine/core/Connection.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeName.h"
#include "engine/core/Value.h"

namespace engine {
class Transform;
namespace camera {
class Camera;
}
namespace ui {
class Image;
class RectTransform;
} // namespace ui
namespace audio {
class AudioSource;
}
namespace input {
class InputAction;
struct CallbackContext;
} // namespace input
namespace localization {
class Locale;
}
} // namespace engine

namespace GameCore {

class UIManager : public Singleton<UIManager>, public IUIManager {
public:
    using RuntimeViewHandle = GameCore::RuntimeViewHandle;
    using OpenArgs = UIViewBase::OpenArgs;

    UIManager();
    ~UIManager() override;

    // --- Opening ---------------------------------------------------------------------------------

    // Opens a configured view, re-opens a hidden one, or passes new arguments to an open one. None,
    // with an error, for a name the preset lacks, a bad layer or a row without a template.
    std::shared_ptr<RuntimeViewHandle> OpenView(const std::string& viewName, OpenArgs openArgs = {});
    // Opens and waits until the view exists or failed: the view as T, or none. Ends with
    // OperationCanceledError when the manager is destroyed meanwhile.
    template<class T = UIViewBase> engine::Task<engine::Ref<T>> OpenViewAsync(std::string viewName, OpenArgs openArgs = {});
    // The same with all touch input blocked, for at most 2 seconds of game time; never throws.
    engine::Task<void> OpenViewWithBlockInput(std::string viewName, OpenArgs openArgs = {});
    // Loads the view's template only (kept until released). Fails when the template does not load.
    engine::Task<void> PreloadViewAsync(std::string viewName);
    // The view of that name; none while it loads, and a warning when the name is not active.
    engine::Ref<UIViewBase> GetView(const std::string& viewName);
    template<class T> engine::Ref<T> GetView(const std::string& viewName);

    // --- Closing ---------------------------------------------------------------------------------

    // Closes a managed view at once: OnClose, onCloseEvent (an exception of either is logged and
    // the close completes), out of the stack, template released when its row says so, destroyed.
    void CloseView(engine::Ref<UIViewBase> view);
    // Closes the view of that name, or forgets one that is still loading; nothing for an unknown name.
    void CloseView(const std::string& viewName);
    // Closes every active view at once; with notifyClose each gets OnClose and onCloseEvent.
    void CloseAllView(bool notifyClose);
    // Releases the loaded template of every configured view that is not active.
    void ReleaseUnusedAssets();

    // --- Escape, blockers, mask ------------------------------------------------------------------

    // The performed handler of the "Escape" action: the topmost view that takes the key gets it.
    void OnEscapePressed(const engine::input::CallbackContext& context);
    bool IsEscapeKeyEnabled() const { return _isEscapeKeyEnabled; }
    void SetIsEscapeKeyEnabled(bool enabled) { _isEscapeKeyEnabled = enabled; }
    // Plain switches (the last call wins), shared by every caller.
    void BlockInput(bool enable);
    void BlockInputWhenPageAnim(bool enable);
    void ShowMask(bool enable);

    // --- Camera, safe area, services -------------------------------------------------------------

    // Stacks the UI camera onto the game's camera and publishes the safe area of the current
    // resolution info (the default one until the resolution manager has computed a layout).
    void SetupCamera(engine::Ref<engine::camera::Camera> mainCamera, engine::Rect gameViewRect);
    engine::Vector2 safeAreaMin() const { return _safeAreaMin; }
    engine::Vector2 safeAreaMax() const { return _safeAreaMax; }
    engine::Event<engine::Vector2, engine::Vector2> OnSafeAreaChanged;

    // The last authored layer root, where UI effects go.
    engine::Ref<engine::Transform> uiEffectRoot() const;
    // Objects under the second authored layer root (the popup layer's).
    int GetPopupViewCount() const;
    // Volume of the popup sound from the next popup on.
    void UpdateSoundVolume(float volume) { _soundVolume = volume; }

    engine::Ref<engine::Transform> CanvasRoot() override;
    std::vector<engine::Ref<engine::ui::RectTransform>> ViewRootList() override;
    engine::Ref<engine::ui::RectTransform> BorderRoot() override;

    // Serialized fields: the authored ones below.
    static void RegisterFields(engine::FieldTable<UIManager>& table);

    // --- Authored on the object template ---------------------------------------------------------

    // The preset (a GameCore.UIPreset config asset).
    engine::content::AssetReference uiPreset;
    engine::Ref<engine::camera::Camera> uiCamera;
    // One root per layer, each with a canvas; authored in EUILayer order.
    std::vector<engine::Ref<engine::Transform>> layerRootList;
    engine::Ref<engine::ui::Image> screenMask;
    engine::Ref<engine::Transform> borderMask;
    // The global smart-string variables (a variables-group asset), registered as "global" and "g".
    engine::content::AssetReference globalVariableGroup;
    engine::Ref<engine::ui::RectTransform> canvasRoot;
    engine::Ref<engine::GameObject> touchBlockerCommon;
    engine::Ref<engine::GameObject> touchBlockerForPageAnim;
    // Plays its clip whenever a popup view opens.
    engine::Ref<engine::audio::AudioSource> audioSource;

protected:
    void OnDestroy() override;
    void OnAwake() override;
    bool Initialize() override;
    void WaitForReady() override;

private:
    friend struct UIManagerTestPeer;

    struct RuntimeLayer {
        std::optional<std::string> name;
        engine::Ref<engine::Transform> root;
        std::pair<int, int> orderRange {0, 0};
        // Only on the first (normal) layer.
        std::optional<std::vector<std::shared_ptr<RuntimeViewHandle>>> viewStack;
    };

    static constexpr float EscapeKeyPressInterval = 0.3f;

    // The record stored under the name, gone or not.
    std::shared_ptr<RuntimeViewHandle> FindRecord(const std::string& viewName) const;
    // The record of that name; none when the name is not active or its record is gone.
    std::shared_ptr<RuntimeViewHandle> FindActive(const std::string& viewName) const;
    // Removes the entry when it holds `record`.
    void RemoveActive(const std::string& viewName, const RuntimeViewHandle& record);
    void StoreActive(const std::string& viewName, std::shared_ptr<RuntimeViewHandle> record);

    static engine::Task<void> RunOpenViewWithBlockInput(engine::Ref<UIManager> self, std::string viewName, OpenArgs openArgs);
    static engine::Task<void> RunPreloadViewAsync(engine::Ref<UIManager> self, std::string viewName);
    // Runs OnViewLoaded for `record` when the template's running load completes.
    void AttachToTemplateLoad(const std::string& viewName, const std::shared_ptr<RuntimeViewHandle>& record);
    std::shared_ptr<RuntimeViewHandle> LoadView(const std::string& viewName, OpenArgs openArgs);
    void OnViewLoaded(const std::string& viewName, const std::shared_ptr<RuntimeViewHandle>& record,
        const engine::content::AsyncOperationHandle<>& operation);
    // The table loads a view waits for; released when the last holder lets go, so also when the
    // routine that waits for them is stopped, or never runs.
    class HeldTableLoads;
    static engine::Task<void> WaitForViewPreloading(
        engine::Ref<UIManager> self, std::shared_ptr<RuntimeViewHandle> record, std::shared_ptr<HeldTableLoads> tables);
    void OnViewPreloadCompleted(const std::shared_ptr<RuntimeViewHandle>& record);
    bool CreateViewInstance(RuntimeViewHandle& record);
    void BeforeOpenView(const std::shared_ptr<RuntimeViewHandle>& record);
    void OpenCreatedView(const std::shared_ptr<RuntimeViewHandle>& record, const OpenArgs& openArgs);
    void AdjustScrollSensitivity(RuntimeViewHandle& record);
    // Disposed, or its view was destroyed without the manager closing it.
    static bool IsGone(const RuntimeViewHandle& record);
    // The record's template load has ended (or the record is disposed).
    static bool IsTemplateLoadDone(const RuntimeViewHandle& record);
    template<class T>
    static engine::Task<engine::Ref<T>> WaitForView(std::shared_ptr<RuntimeViewHandle> record, engine::CancellationToken token);

    void PushViewStack(const std::shared_ptr<RuntimeViewHandle>& record);
    std::shared_ptr<RuntimeViewHandle> PeekViewStack(std::vector<std::shared_ptr<RuntimeViewHandle>>& stack);
    void PopViewStack(const std::shared_ptr<RuntimeViewHandle>& record);
    void OnResolutionChanged();
    void OnLocaleChanged(engine::localization::Locale* locale);
    engine::Ref<UIViewBase> GetTopMostViewHandlesEscape();
    void OnPresetLoaded(engine::content::AsyncOperationHandle<UIPreset> handle);

    float _soundVolume = 0;
    engine::Ref<UIPreset> _preset;
    std::vector<RuntimeLayer> _layers;
    // In insertion order; a replaced entry keeps its place.
    std::vector<std::pair<std::string, std::shared_ptr<RuntimeViewHandle>>> _activeViews;
    engine::Vector2 _safeAreaMin {0, 0};
    engine::Vector2 _safeAreaMax {1, 1};
    std::shared_ptr<VariableGroupHandle> _variableHandle;
    std::shared_ptr<engine::input::InputAction> _escapeAction;
    engine::Connection _escapeConnection;
    engine::Connection _localeConnection;
    float _lastEscapeKeyPressedTime = -1;
    bool _isEscapeKeyEnabled = true;
    engine::content::AsyncOperationHandle<> _globalGroupHandle;
};

template<class T> engine::Task<engine::Ref<T>> UIManager::OpenViewAsync(std::string viewName, OpenArgs openArgs)
{
    // The open starts now, not when the task is first awaited, as callers of an opening expect.
    std::shared_ptr<RuntimeViewHandle> record = OpenView(viewName, std::move(openArgs));
    return WaitForView<T>(std::move(record), engine::GetDestroyCancellationToken(*this));
}

template<class T>
engine::Task<engine::Ref<T>> UIManager::WaitForView(std::shared_ptr<RuntimeViewHandle> record, engine::CancellationToken token)
{
    if (!record)
        co_return nullptr;
    std::function<bool()> loaded = [record] { return IsTemplateLoadDone(*record); };
    co_await engine::WaitUntil(loaded, token);
    std::function<bool()> created = [record] {
        return record->isDisposed() || record->isFailedToCreateView() || static_cast<bool>(record->view());
    };
    co_await engine::WaitUntil(created, token);
    engine::Ref<UIViewBase> view = record->view();
    co_return view.template Cast<T>();
}

template<class T> engine::Ref<T> UIManager::GetView(const std::string& viewName)
{
    engine::Ref<UIViewBase> view = GetView(viewName);
    if (!view)
        return nullptr;
    engine::Ref<T> typed = view.template Cast<T>();
    if (!typed)
        engine::Log::Error(
            "Fail to get view [" + viewName + "]: invalid type " + engine::ShortTypeName<T>());
    return typed;
}

} // namespace GameCore

GC_SINGLETON_PREFAB(GameCore::UIManager, "Assets/Art/scene/main/prefab/ui_manager.prefab");
