// UIManager: start-up, the layers and opening views. Closing, the view stack, Escape and the small
// services are in UIManagerClose.cpp.
#include "ScriptsGameCore/UI/UIManager.h"

#include <algorithm>
#include <climits>

#include "ScriptsGameCore/Common/EngineExt.h"
#include "ScriptsGameCore/Common/ResolutionManager.h"
#include "engine/async/Routine.h"
#include "engine/async/TimeoutError.h"
#include "engine/async/WithTimeout.h"
#include "engine/camera/Camera.h"
#include "engine/content/ContentError.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Delegate.h"
#include "engine/core/Errors.h"
#include "engine/core/GameObject.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/CallbackContext.h"
#include "engine/input/InputAction.h"
#include "engine/localization/Locale.h"
#include "engine/localization/LocalizationSettings.h"
#include "engine/localization/LocalizedAssetDatabase.h"
#include "engine/localization/LocalizedStringDatabase.h"
#include "engine/localization/VariablesGroupAsset.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace GameCore {
namespace {

// "UISpriteTable" is the one asset table views list; every other name is a string table.
engine::content::AsyncOperationHandle<> StartTableLoad(const std::string& tableName)
{
    using engine::localization::LocalizationSettings;
    if (tableName == "UISpriteTable")
        return LocalizationSettings::AssetDatabase().GetTableAsync(tableName);
    return LocalizationSettings::StringDatabase().GetTableAsync(tableName);
}

} // namespace

class UIManager::HeldTableLoads {
public:
    explicit HeldTableLoads(std::vector<engine::content::AsyncOperationHandle<>> handles) : handles_(std::move(handles)) { }
    // A copy would release the same handles a second time in its own destructor.
    HeldTableLoads(const HeldTableLoads&) = delete;
    HeldTableLoads& operator=(const HeldTableLoads&) = delete;
    ~HeldTableLoads()
    {
        for (const auto& handle : handles_)
            if (handle.IsValid())
                handle.Release();
    }
    const std::vector<engine::content::AsyncOperationHandle<>>& Handles() const { return handles_; }

private:
    std::vector<engine::content::AsyncOperationHandle<>> handles_;
};

UIManager::UIManager() = default;

UIManager::~UIManager() = default;

void UIManager::RegisterFields(engine::FieldTable<UIManager>& table)
{
    table.Inherit<Singleton<UIManager>>();
    table.Field("uiPreset", &UIManager::uiPreset);
    table.Field("uiCamera", &UIManager::uiCamera);
    table.Field("layerRootList", &UIManager::layerRootList);
    table.Field("screenMask", &UIManager::screenMask);
    table.Field("borderMask", &UIManager::borderMask);
    table.Field("globalVariableGroup", &UIManager::globalVariableGroup);
    table.Field("canvasRoot", &UIManager::canvasRoot);
    table.Field("touchBlockerCommon", &UIManager::touchBlockerCommon);
    table.Field("touchBlockerForPageAnim", &UIManager::touchBlockerForPageAnim);
    table.Field("audioSource", &UIManager::audioSource);
}

// --- Start-up --------------------------------------------------------------------------------------

bool UIManager::Initialize()
{
    // Run once by hand and then registered, so the manager handles the resolution it starts with
    // as well as later changes.
    OnResolutionChanged();
    if (engine::Ref<ResolutionManager> resolution = ResolutionManager::Instance())
        resolution->AddResolutionChangedCallback(
            engine::Delegate<void()>::Bind(this, &UIManager::OnResolutionChanged), 0);

    // Created before any view, because CreateViewInstance hands this one shared handle to each
    // view it makes.
    _variableHandle = std::make_shared<VariableGroupHandle>();
    if (globalVariableGroup.RuntimeKeyIsValid()) {
        // Authored as an address, so it is loaded here, at once: views may set variables in OnOpen.
        auto load = globalVariableGroup.LoadAssetAsync<engine::localization::VariablesGroupAsset>();
        if (engine::Ref<engine::localization::VariablesGroupAsset> group = load.WaitForCompletion()) {
            _variableHandle->AddGroup("global", group);
            _variableHandle->AddGroup("g", group);
        } else {
            engine::Log::Error("UI global variable group not loaded: " + globalVariableGroup.RuntimeKey());
        }
    }

    if (!uiPreset.RuntimeKeyIsValid()) {
        engine::Log::Error("UI preset is not set");
        return false;
    }
    if (uiPreset.IsValid()) {
        // A load that exists already (the template was copied from one that loaded it): take its
        // preset now, or when it completes.
        if (uiPreset.IsDone())
            _preset = uiPreset.Asset<UIPreset>();
        else
            uiPreset.OperationHandle().Completed([self = engine::Ref<UIManager>(this)](engine::content::AsyncOperationHandle<> done) {
                if (UIManager* manager = self.Get())
                    manager->_preset = done.Convert<UIPreset>().Result();
            });
        return true;
    }
    // The callback holds an engine reference instead of a plain pointer, so a load that ends after
    // the manager was destroyed finds none and does nothing.
    uiPreset.LoadAssetAsync<UIPreset>().Completed(
        [self = engine::Ref<UIManager>(this)](engine::content::AsyncOperationHandle<UIPreset> done) {
            if (UIManager* manager = self.Get())
                manager->OnPresetLoaded(std::move(done));
        });
    // Not ready yet: OnPresetLoaded reports readiness through SetIsInstanceReady once the load has
    // succeeded.
    return false;
}

void UIManager::OnPresetLoaded(engine::content::AsyncOperationHandle<UIPreset> handle)
{
    // After a failed load _preset stays empty, and LoadView then finds no config for any name.
    if (handle.Status() != engine::content::AsyncOperationStatus::Succeeded)
        return;
    engine::Log::Info("UI preset loaded");
    _preset = handle.Result();
    SetIsInstanceReady(true);
}

void UIManager::WaitForReady()
{
    // Blocks until the running load ends; there is nothing to wait for when no load was started or
    // it is already done.
    if (uiPreset.IsValid() && !uiPreset.IsDone())
        uiPreset.OperationHandle().WaitForCompletion();
}

void UIManager::OnAwake()
{
    // Layers are indexed by EUILayer, but their order comes from the canvases' sorting orders and
    // not from the authored list. A root that is missing or has no canvas becomes an empty entry.
    std::vector<engine::Ref<engine::ui::Canvas>> canvases;
    canvases.reserve(layerRootList.size());
    for (const auto& root : layerRootList)
        canvases.push_back(root ? root->GetComponent<engine::ui::Canvas>() : nullptr);
    // Empty entries count as INT_MAX and so sort behind the real canvases; the stable sort keeps
    // the authored order between equal values.
    auto orderOf = [](const engine::Ref<engine::ui::Canvas>& canvas) { return canvas ? canvas->SortingOrder() : INT_MAX; };
    std::stable_sort(canvases.begin(), canvases.end(),
        [&](const auto& a, const auto& b) { return orderOf(a) < orderOf(b); });

    // Stops at the first empty entry. Canvases with orders 200, 0 and 100 become layer 0 with
    // range {0, 100}, layer 1 with {100, 200} and layer 2 with {200, INT_MAX}.
    for (std::size_t i = 0; i < canvases.size() && canvases[i]; ++i) {
        RuntimeLayer layer;
        if (auto name = EUILayerName(static_cast<int>(i)))
            layer.name = std::string(*name);
        layer.root = engine::Ref<engine::Transform>(&canvases[i]->GetTransform());
        const bool hasNext = i + 1 < canvases.size() && canvases[i + 1];
        layer.orderRange = {canvases[i]->SortingOrder(), hasNext ? canvases[i + 1]->SortingOrder() : INT_MAX};
        _layers.push_back(std::move(layer));
    }
    // A missing layer is only logged here; LoadView later refuses a row whose layer number has no
    // entry in _layers.
    for (int i = static_cast<int>(_layers.size()); i < kUILayerCount; ++i)
        engine::Log::Error("Layer [" + std::string(*EUILayerName(i)) + "] is not initialized");
    // Layer 0 alone gets a stack. On the others the optional stays empty, which is why
    // BeforeOpenView tests it before use. The 8 is reserved capacity, not a limit.
    if (!_layers.empty()) {
        _layers.front().viewStack.emplace();
        _layers.front().viewStack->reserve(8);
    }

    // This connection and the Escape one below are stored so that OnDestroy can end them; their
    // handlers are bound to this object.
    _localeConnection = engine::localization::LocalizationSettings::SelectedLocaleChanged().Connect(
        engine::Delegate<void(engine::localization::Locale*)>::Bind(this, &UIManager::OnLocaleChanged));
    _escapeAction = std::make_shared<engine::input::InputAction>(
        "Escape", engine::input::InputActionType::Button, "<Keyboard>/escape");
    _escapeConnection = _escapeAction->performed().Connect(
        engine::Delegate<void(const engine::input::CallbackContext&)>::Bind(this, &UIManager::OnEscapePressed));
    _escapeAction->Enable();
}

void UIManager::OnDestroy()
{
    // The handler is disconnected before its action is disposed, so no key press can reach a
    // manager that is being torn down.
    _escapeConnection.Disconnect();
    if (_escapeAction) {
        _escapeAction->Dispose();
        _escapeAction.reset();
    }
    _localeConnection.Disconnect();
    // Asks IsValid before Instance, so teardown turns to the resolution manager only while there
    // is one. The delegate is built anew, so removal depends on it comparing equal to the one that
    // Initialize added.
    if (ResolutionManager::IsValid())
        if (engine::Ref<ResolutionManager> resolution = ResolutionManager::Instance())
            resolution->RemoveResolutionChangedCallback(
                engine::Delegate<void()>::Bind(this, &UIManager::OnResolutionChanged));
    Singleton<UIManager>::OnDestroy();
}

// --- The active views ------------------------------------------------------------------------------

std::shared_ptr<RuntimeViewHandle> UIManager::FindRecord(const std::string& viewName) const
{
    // A linear search. StoreActive overwrites the entry of a known name instead of adding another,
    // so the first match is the one that counts.
    for (const auto& [name, record] : _activeViews)
        if (name == viewName)
            return record;
    return nullptr;
}

std::shared_ptr<RuntimeViewHandle> UIManager::FindActive(const std::string& viewName) const
{
    std::shared_ptr<RuntimeViewHandle> record = FindRecord(viewName);
    // A gone record counts as not active, so OpenView loads the view afresh instead of handing out
    // a record whose view no longer exists.
    return record && !IsGone(*record) ? record : nullptr;
}

void UIManager::RemoveActive(const std::string& viewName, const RuntimeViewHandle& record)
{
    // Compares the record as well as the name: when a later opening has already stored a new
    // record under this name, removing the old one must leave the new entry in place.
    auto it = std::find_if(_activeViews.begin(), _activeViews.end(),
        [&](const auto& entry) { return entry.first == viewName && entry.second.get() == &record; });
    if (it != _activeViews.end())
        _activeViews.erase(it);
}

void UIManager::StoreActive(const std::string& viewName, std::shared_ptr<RuntimeViewHandle> record)
{
    for (auto& entry : _activeViews) {
        if (entry.first == viewName) {
            entry.second = std::move(record);
            return;
        }
    }
    _activeViews.emplace_back(viewName, std::move(record));
}

bool UIManager::IsGone(const RuntimeViewHandle& record)
{
    // An empty _view alone is not enough, because a record that is still loading has none either.
    // Loading gives _hadView false, so not gone; a view created and then destroyed from outside
    // gives _hadView true with an empty reference, so gone.
    return record.isDisposed() || (record._hadView && !record._view);
}

bool UIManager::IsTemplateLoadDone(const RuntimeViewHandle& record)
{
    if (record.isDisposed())
        return true;
    const engine::content::AssetReference& prefab = record.config()->prefab;
    // A reference without any load counts as done, so a wait on it ends instead of running on for
    // a load that nobody started.
    return !prefab.IsValid() || prefab.IsDone();
}

// --- Opening ---------------------------------------------------------------------------------------

std::shared_ptr<RuntimeViewHandle> UIManager::OpenView(const std::string& viewName, OpenArgs openArgs)
{
    // Four cases follow: no usable record loads the view, a running template load takes over the
    // new arguments, a hidden view is opened again, and a visible one is at most passed the
    // arguments.
    std::shared_ptr<RuntimeViewHandle> record = FindActive(viewName);
    if (!record)
        return LoadView(viewName, std::move(openArgs));
    // Only the latest arguments are kept, and they reach OnOpen when the view is created. Opening
    // with {1} and again with {2} during the load gives a single OnOpen with {2}.
    if (!IsTemplateLoadDone(*record)) {
        record->openArgs = std::move(openArgs);
        return record;
    }
    engine::Ref<UIViewBase> view = record->_view;
    // The template load has ended but there is no view: creation failed, or the view's tables are
    // still loading. The caller still gets the record and can inspect it or wait on it.
    if (!view) {
        engine::Log::Error("Fail to open view [" + viewName + "]: view not created");
        return record;
    }
    engine::Ref<engine::GameObject> object = view->GetGameObject();
    // An inactive object is a hidden view, such as one below the top of the stack. Its instance is
    // reused and goes through the same steps as a new one: BeforeOpenView, OnOpen, then the
    // animation.
    if (!object->ActiveSelf()) {
        BeforeOpenView(record);
        object->SetActive(true);
        view->OnOpen(openArgs);
        // OnOpen may close its own view, which disposes the record and destroys the object, so
        // both are tested again before the view is used.
        if (!record->isDisposed() && view) {
            view->PlayOpenAnim();
            AdjustScrollSensitivity(*record);
        }
        return record;
    }
    // A visible view is not opened again; without arguments the call changes nothing.
    if (!openArgs.empty())
        view->OnShow(openArgs);
    return record;
}

std::shared_ptr<RuntimeViewHandle> UIManager::LoadView(const std::string& viewName, OpenArgs openArgs)
{
    // The checks come before a record exists, so a refused opening leaves _activeViews and any
    // older record under this name untouched.
    std::shared_ptr<UIConfig> config = _preset ? _preset->GetView(viewName) : nullptr;
    if (!config) {
        engine::Log::Error("Fail to load view [" + viewName + "]: config not found");
        return nullptr;
    }
    const int layer = static_cast<int>(config->layer);
    // CreateViewInstance and BeforeOpenView index _layers with this value without checking it
    // again, so a bad number has to stop here.
    if (layer < 0 || layer >= static_cast<int>(_layers.size())) {
        engine::Log::Error("Fail to load view [" + viewName + "]: invalid UI layer " + std::to_string(layer));
        return nullptr;
    }
    if (!config->prefab.RuntimeKeyIsValid()) {
        engine::Log::Error("Fail to load view [" + viewName + "]: prefab is not set");
        return nullptr;
    }

    auto record = std::make_shared<RuntimeViewHandle>();
    record->_config = config;
    record->openArgs = std::move(openArgs);
    engine::Log::Info("Load view: " + viewName);
    // A record whose view was destroyed from outside is replaced; disposing it ends its waits.
    if (std::shared_ptr<RuntimeViewHandle> replaced = FindRecord(viewName))
        replaced->Dispose();
    // Stored before the load is started or joined, because OnViewLoaded ignores a record that is
    // not the one stored under its name.
    StoreActive(viewName, record);

    // The row's reference holds a single load, so a new one is started only when there is none;
    // otherwise the record joins the running load or uses the finished one.
    if (!config->prefab.IsValid()) {
        config->prefab.LoadAssetAsync<engine::GameObject>();
        AttachToTemplateLoad(viewName, record);
        return record;
    }
    if (!config->prefab.IsDone()) {
        // The template is still loading for an earlier opening that was closed meanwhile.
        AttachToTemplateLoad(viewName, record);
        return record;
    }
    // The template is already loaded, so the view is created and opened before this call returns.
    // The arguments are moved to a local first: if OnOpen closes the view, Dispose clears
    // record->openArgs, and OnOpen must not be reading that list.
    OpenArgs args = std::exchange(record->openArgs, {});
    if (CreateViewInstance(*record))
        OpenCreatedView(record, args);
    return record;
}

void UIManager::AttachToTemplateLoad(const std::string& viewName, const std::shared_ptr<RuntimeViewHandle>& record)
{
    // The callback holds the record weakly, so a pending load does not keep a closed view's record
    // alive; if nobody else holds it, the callback does nothing.
    std::weak_ptr<RuntimeViewHandle> weak = record;
    record->config()->prefab.OperationHandle().Completed(
        [self = engine::Ref<UIManager>(this), viewName, weak](engine::content::AsyncOperationHandle<> done) {
            UIManager* manager = self.Get();
            std::shared_ptr<RuntimeViewHandle> waiting = weak.lock();
            if (manager && waiting)
                manager->OnViewLoaded(viewName, waiting, done);
        });
}

void UIManager::OnViewLoaded(const std::string& viewName, const std::shared_ptr<RuntimeViewHandle>& record,
    const engine::content::AsyncOperationHandle<>& operation)
{
    // Closed while loading, or replaced by a later opening that waits on the same load itself.
    if (FindRecord(viewName) != record || record->isDisposed())
        return;
    if (operation.Status() != engine::content::AsyncOperationStatus::Succeeded) {
        engine::Log::Error("Fail to load view [" + viewName + "]");
        // The record stays stored, and the flag ends the waits of callers, who would otherwise
        // wait for a view that never comes.
        record->_isFailedToCreateView = true;
        return;
    }
    engine::Log::Info("Success to load view: " + viewName);
    engine::Ref<engine::GameObject> prefab = operation.Convert<engine::GameObject>().Result();
    // The table names are read from the template itself, before an instance exists, so the tables
    // can be loaded ahead of OnOpen.
    engine::Ref<UIViewBase> prefabView = prefab ? prefab->GetComponent<UIViewBase>() : nullptr;
    // A template without a view component also goes straight on; CreateViewInstance then finds no
    // view on the instance and marks the record as failed.
    if (!prefabView || prefabView->PreloadLocalizeTablesCount() == 0) {
        OnViewPreloadCompleted(record);
        return;
    }
    std::vector<engine::content::AsyncOperationHandle<>> handles;
    for (const std::string& tableName : prefabView->PreloadLocalizeTables()) {
        engine::Log::Info("Preload tables: " + tableName);
        handles.push_back(StartTableLoad(tableName));
    }
    // Ownership moves into the routine, which keeps the tables through the view's creation and
    // OnOpen, as both run inside it.
    auto tables = std::make_shared<HeldTableLoads>(std::move(handles));
    engine::StartRoutine(*this, WaitForViewPreloading(engine::Ref<UIManager>(this), record, std::move(tables)));
}

engine::Task<void> UIManager::WaitForViewPreloading(
    engine::Ref<UIManager> self, std::shared_ptr<RuntimeViewHandle> record, std::shared_ptr<HeldTableLoads> tables)
{
    // The loads were all started beforehand, so waiting for them in turn takes about as long as
    // the slowest, not the sum. Their status is not looked at: a table that fails does not hold
    // the view back.
    for (const auto& handle : tables->Handles()) {
        std::function<bool()> done = [handle] { return !handle.IsValid() || handle.IsDone(); };
        co_await engine::WaitUntil(done);
    }
    // Frames may have passed, so the manager may have been destroyed or the view closed in the
    // meantime.
    if (UIManager* manager = self.Get(); manager && !record->isDisposed())
        manager->OnViewPreloadCompleted(record);
}

void UIManager::OnViewPreloadCompleted(const std::shared_ptr<RuntimeViewHandle>& record)
{
    if (record->isDisposed())
        return;
    // Taken only now, so arguments that OpenView replaced during the template load are the ones
    // used; the local also survives a Dispose from within OnOpen.
    OpenArgs args = std::exchange(record->openArgs, {});
    if (CreateViewInstance(*record))
        OpenCreatedView(record, args);
}

void UIManager::OpenCreatedView(const std::shared_ptr<RuntimeViewHandle>& record, const OpenArgs& openArgs)
{
    // Dispose resets record->_view, so a local reference is kept for the test after OnOpen.
    engine::Ref<UIViewBase> view = record->_view;
    // Must precede OnOpen: it closes the other views where the row asks for it, puts a normal view
    // on the stack and gives the view a new binder.
    BeforeOpenView(record);
    view->OnOpen(openArgs);
    if (!record->isDisposed() && view) {
        view->PlayOpenAnim();
        AdjustScrollSensitivity(*record);
    }
}

// Builds the instance under its layer's root and links it with the record. Each failure sets
// _isFailedToCreateView, so waiting callers are released, and returns false, so the caller skips
// OnOpen. LoadView has already checked the layer number.
bool UIManager::CreateViewInstance(RuntimeViewHandle& record)
{
    const UIConfig& config = *record.config();
    engine::Ref<engine::GameObject> prefab = config.prefab.IsDone() ? config.prefab.Asset<engine::GameObject>() : nullptr;
    if (!prefab) {
        record._isFailedToCreateView = true;
        engine::Log::Error("Fail to load view [" + config.name + "]: invalid UI prefab");
        return false;
    }
    RuntimeLayer& layer = _layers[static_cast<std::size_t>(config.layer)];
    engine::Ref<engine::GameObject> instance = engine::Instantiate(*prefab, layer.root.Get());
    if (!instance) {
        record._isFailedToCreateView = true;
        return false;
    }
    // Makes the view fill its layer root, whatever size and offsets the template was saved with.
    if (engine::Ref<engine::ui::RectTransform> rect = instance->GetComponent<engine::ui::RectTransform>())
        EngineExt::StretchToFillParent(*rect, 0, 0);
    engine::Ref<UIViewBase> view = instance->GetComponent<UIViewBase>();
    if (!view) {
        // Nothing would ever close an instance without a view, so it does not stay.
        record._isFailedToCreateView = true;
        engine::Object::Destroy(instance.Get());
        return false;
    }
    // Set together, since IsGone reads a true _hadView with an empty _view as a view destroyed
    // from outside.
    record._view = view;
    record._hadView = true;
    // The way back from view to record; BeforeOpenView uses it to find the records of the other
    // views in a layer.
    view->internalHandle = record.shared_from_this();
    view->variableHandle = _variableHandle;
    if (config.orderInLayer != 0) {
        engine::Ref<engine::ui::Canvas> canvas = instance->GetComponent<engine::ui::Canvas>();
        if (!canvas)
            canvas = instance->AddComponent<engine::ui::Canvas>();
        // Without the override a nested canvas follows its parent's order. In a layer starting at
        // 100, an orderInLayer of 5 draws the view at 105.
        canvas->SetOverrideSorting(true);
        canvas->SetSortingOrder(layer.orderRange.first + config.orderInLayer);
    }
    engine::Log::Info("Create view: " + config.name + " " + instance->GetName() + " ("
        + engine::TypeNameOf(typeid(*view.Get())) + ")");
    return true;
}

void UIManager::BeforeOpenView(const std::shared_ptr<RuntimeViewHandle>& record)
{
    const UIConfig& config = *record->config();
    RuntimeLayer& layer = _layers[static_cast<std::size_t>(config.layer)];
    if (config.closeOthersWhenOpened) {
        // Emptied before the views are closed, so that closing them does not work through a stack
        // that still lists them. Each isStacked flag is reset along with it, including that of the
        // opening view if it was there; a normal view is pushed again below.
        if (layer.viewStack) {
            for (const auto& stacked : *layer.viewStack)
                stacked->isStacked = false;
            layer.viewStack->clear();
        }
        // The children are copied first because closing views destroys objects under this root,
        // which would disturb a loop over the live list.
        std::vector<engine::Ref<engine::GameObject>> children;
        if (engine::Transform* root = layer.root.Get())
            for (int i = 0; i < root->ChildCount(); ++i)
                children.push_back(root->GetChild(i)->GetGameObject());
        // Goes from the last child to the first. A reference can have become empty by its turn,
        // since an OnClose that ran earlier in the loop may have destroyed other views.
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            if (!*it)
                continue;
            engine::Ref<UIViewBase> other = (*it)->GetComponent<UIViewBase>();
            if (!other) {
                engine::Log::Warning("UI view is not derived from UIViewBase: " + (*it)->GetName());
                continue;
            }
            // The opening view is already a child of this root and must not close itself.
            if (other == record->_view)
                continue;
            const std::shared_ptr<RuntimeViewHandle>& otherRecord = other->internalHandle;
            // Skips views without a record and those whose record is already closed.
            if (!otherRecord || otherRecord->isDisposed())
                continue;
            otherRecord->isStacked = false;
            CloseView(other);
        }
    }
    if (config.layer == EUILayer::PopupView) {
        if (engine::audio::AudioSource* source = audioSource.Get()) {
            // UpdateSoundVolume only stores the value, so it is applied at each popup. It starts
            // at 0, which keeps popups silent until a volume has been set.
            source->volume = _soundVolume;
            source->Play();
        }
    } else if (config.layer == EUILayer::NormalView) {
        // Comes after the others were closed, so with closeOthersWhenOpened the view starts a
        // fresh stack.
        PushViewStack(record);
    }
    // Each opening gets a new binder, also when a hidden view is shown again. The reference is
    // tested because closing the other views runs their handlers, which may have closed this one.
    if (engine::Ref<UIViewBase> view = record->_view)
        view->NewBinder();
}

void UIManager::AdjustScrollSensitivity(RuntimeViewHandle& record)
{
    engine::Ref<UIViewBase> view = record._view;
    if (!view)
        return;
    // Passing true includes scroll areas on inactive children. Callers run this after OnOpen, so
    // areas created there are covered too.
    for (const auto& scroll : view->GetGameObject()->GetComponentsInChildren<engine::ui::ScrollRect>(true))
        scroll->SetScrollSensitivity(1.0f);
}

engine::Task<void> UIManager::OpenViewWithBlockInput(std::string viewName, OpenArgs openArgs)
{
    // Hands over to a static coroutine that owns its arguments and a checked reference, so that
    // nothing in it relies on this object outliving the wait.
    return RunOpenViewWithBlockInput(engine::Ref<UIManager>(this), std::move(viewName), std::move(openArgs));
}

engine::Task<void> UIManager::RunOpenViewWithBlockInput(engine::Ref<UIManager> self, std::string viewName, OpenArgs openArgs)
{
    UIManager* manager = self.Get();
    if (!manager)
        co_return;
    manager->BlockInput(true);
    try {
        // The timeout gives up only the wait. OpenView has already stored the record and the
        // load's callback drives the rest, so the view can still appear later, with input
        // released.
        co_await engine::WithTimeout(manager->OpenViewAsync<UIViewBase>(viewName, std::move(openArgs)), 2.0f);
    } catch (const engine::TimeoutError&) {
        engine::Log::Warning("[UIManager] OpenViewAsync '" + viewName + "' timeout after 2 seconds, force unblock input");
    } catch (const std::exception& error) {
        // The stack trace is added only for errors of the engine's traced type; others are logged
        // with their message alone.
        const auto* traced = dynamic_cast<const engine::TracedError*>(&error);
        engine::Log::Error("[UIManager] OpenViewAsync '" + viewName + "' failed: " + error.what() + "\n"
            + (traced ? traced->StackTrace() : std::string()));
    }
    // Reached after success, timeout and error alike, so input does not stay blocked. The
    // reference is read again because the manager may have been destroyed during the wait.
    if (UIManager* alive = self.Get())
        alive->BlockInput(false);
}

engine::Task<void> UIManager::PreloadViewAsync(std::string viewName)
{
    return RunPreloadViewAsync(engine::Ref<UIManager>(this), std::move(viewName));
}

engine::Task<void> UIManager::RunPreloadViewAsync(engine::Ref<UIManager> self, std::string viewName)
{
    UIManager* manager = self.Get();
    // A destroyed manager or a preset that is not loaded ends up in the same error as an unknown
    // name.
    std::shared_ptr<UIConfig> config = manager && manager->_preset ? manager->_preset->GetView(viewName) : nullptr;
    if (!config) {
        engine::Log::Error("Fail to load view [" + viewName + "]: config not found");
        co_return;
    }
    if (!config->prefab.RuntimeKeyIsValid()) {
        engine::Log::Error("Fail to load view [" + viewName + "]: prefab is not set");
        co_return;
    }
    // A load that exists already is only waited for, never started a second time. The condition
    // holds the row itself, so the row stays alive during the wait.
    if (config->prefab.IsValid()) {
        std::function<bool()> done = [config] { return !config->prefab.IsValid() || config->prefab.IsDone(); };
        co_await engine::WaitUntil(done);
        co_return;
    }
    engine::content::AsyncOperationHandle<engine::GameObject> load = config->prefab.LoadAssetAsync<engine::GameObject>();
    std::function<bool()> done = [load] { return !load.IsValid() || load.IsDone(); };
    co_await engine::WaitUntil(done);
    if (load.Status() == engine::content::AsyncOperationStatus::Succeeded) {
        engine::Log::Info("Success to load view: " + viewName);
        co_return;
    }
    // Logged and also thrown, so the failure reaches whoever awaits the task as well as the log.
    const std::string message = "Fail to load view [" + viewName + "]";
    engine::Log::Error(message);
    throw engine::content::ContentError(message);
}

engine::Ref<UIViewBase> UIManager::GetView(const std::string& viewName)
{
    // Uses FindRecord and not FindActive, so a view that is loading, failed or destroyed from
    // outside gives an empty reference without the warning, which is kept for names with no record
    // at all.
    std::shared_ptr<RuntimeViewHandle> record = FindRecord(viewName);
    if (!record) {
        engine::Log::Warning("View [" + viewName + "] is not found");
        return nullptr;
    }
    return record->_view;
}

} // namespace GameCore

GC_REGISTER_COMPONENT(GameCore::UIManager)
