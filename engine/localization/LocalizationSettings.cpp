/*
 * Keeps the localization state of the current engine and brings it up in stages.
 * InitializationOperation starts an operation that initialises content, looks up the locale assets
 * by label, loads them side by side and adds copies of them to the available locales. A newly
 * selected locale goes to the string and asset databases first and to the event's handlers last.
 * Changing the global variables groups refreshes the strings before its own event is raised.
 */
#include "engine/localization/LocalizationSettings.h"

#include <map>

#include "engine/content/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/localization/AssetDatabaseState.h"
#include "engine/localization/LocalizationRecords.h"
#include "engine/localization/LocalizedAssetDatabase.h"
#include "engine/localization/LocalizedStringDatabase.h"
#include "engine/localization/StringDatabaseState.h"
#include "engine/localization/VariablesGroupAsset.h"

namespace engine::localization {
namespace {

using content::AsyncOperationHandle;
using content::AsyncOperationStatus;
using content::Content;

struct LocalizationState {
    explicit LocalizationState(Engine&) { RegisterLocalizationTypes(); }
    LocalesProvider locales;
    // Null or a pointer to a locale owned by the provider above; SetSelectedLocale keeps it so.
    Locale* selected = nullptr;
    LocalizationSettings::LocaleChangedEvent changed;
    AsyncOperationHandle<> initialization;
    LocalizedStringDatabase strings;
    LocalizedAssetDatabase assets;
    // The transparent std::less<> lets a string_view be looked up without building a string.
    std::map<std::string, Ref<VariablesGroupAsset>, std::less<>> globalGroups;
    Event<> globalGroupsChanged;
};

LocalizationState& State() { return Engine::Current().Service<LocalizationState>(); }

// Content first, then the locale assets it names. Callbacks hold the operation weakly: the
// system's own reference keeps it alive, and an engine that goes away first takes it along.
class InitializeOperation final : public content::AsyncOperationBase {
public:
    std::string DebugName() const override { return "Localization initialization"; }

protected:
    // Starts the chain Execute, OnContentReady, OnLocations, Finish; each step runs from the
    // completion callback of the one before.
    void Execute() override
    {
        content_ = Content::InitializeAsync();
        content_.Completed([weak = Weak()](AsyncOperationHandle<>) {
            if (auto self = weak.lock())
                self->OnContentReady();
        });
    }

    void Destroy() override { ReleaseAll(); }

private:
    // shared_from_this needs the operation to be owned by a shared_ptr, which make_shared in
    // InitializationOperation provides. The cast gives the callbacks access to this class's
    // private steps.
    std::weak_ptr<InitializeOperation> Weak()
    {
        return std::static_pointer_cast<InitializeOperation>(shared_from_this());
    }

    // A content failure is only logged. The lookup still runs, so the operation reaches Finish and
    // completes either way.
    void OnContentReady()
    {
        if (content_.Status() != AsyncOperationStatus::Succeeded)
            Log::Warning("Localization: the content system did not initialise ("
                + (content_.Operation() ? content_.Operation()->ExceptionMessage() : std::string())
                + "); only locales added in code are available.");
        lookup_ = Content::LoadResourceLocationsAsync(
            LocalizationSettings::kLocaleLabel, content::ResourceTypeOf<Locale>());
        lookup_.Completed([weak = Weak()](AsyncOperationHandle<content::LocationList>) {
            if (auto self = weak.lock())
                self->OnLocations();
        });
    }

    void OnLocations()
    {
        const content::LocationList locations = lookup_.Result();
        // Set to the full count before the first load starts, so a load that completes at once
        // cannot bring it to zero early. With three locations it goes 3, 2, 1, 0, and the last
        // completion calls Finish. Failed loads count down too, because the callback does not look
        // at the status.
        pending_ = locations.size();
        if (pending_ == 0) {
            Finish();
            return;
        }
        for (const auto& location : locations) {
            loads_.push_back(Content::LoadAssetAsync<Locale>(location));
            loads_.back().Completed([weak = Weak()](AsyncOperationHandle<Locale>) {
                if (auto self = weak.lock(); self && --self->pending_ == 0)
                    self->Finish();
            });
        }
    }

    // Walks the loads in the order of their locations, not of their completion, so load timing
    // does not affect the order of the locales or which one comes first. Locales added in code
    // earlier stay ahead of them, and a loaded locale with the same code is refused by AddLocale.
    void Finish()
    {
        LocalesProvider& available = State().locales;
        for (const auto& load : loads_) {
            Ref<Locale> loaded = load.Result();
            if (load.Status() != AsyncOperationStatus::Succeeded || !loaded) {
                Log::Warning("Localization: a locale asset did not load: "
                    + (load.Operation() ? load.Operation()->ExceptionMessage() : std::string()));
                continue;
            }
            // The provider gets its own object, because the loaded asset is given up in ReleaseAll
            // below.
            available.AddLocale(std::make_unique<Locale>(loaded->code, loaded->name));
        }
        // The start-up locale: texts shown before the game chooses one (the patch screen's) need
        // a locale; the game's own choice (from the saved preference or the device) replaces it.
        if (!State().selected && !available.Locales().empty())
            LocalizationSettings::SetSelectedLocale(available.Locales().front().get());
        ReleaseAll();
        // Reports success even when content or single locales failed; callers that need a locale
        // have to check AvailableLocales or SelectedLocale.
        Complete(std::any(), true, nullptr);
    }

    // Reached from Finish and again from Destroy. Clearing the list and resetting the handles
    // keeps the second call from releasing the same handles twice.
    void ReleaseAll()
    {
        for (auto& load : loads_)
            load.Release();
        loads_.clear();
        lookup_.Release();
        content_.Release();
        lookup_ = {};
        content_ = {};
    }

    AsyncOperationHandle<std::shared_ptr<content::IResourceLocator>> content_;
    AsyncOperationHandle<content::LocationList> lookup_;
    std::vector<AsyncOperationHandle<Locale>> loads_;
    std::size_t pending_ = 0;
};

} // namespace

// The stored handle makes later calls share the operation already started instead of loading the
// locales again. The caller gets a handle of its own through Acquire, while the state keeps the
// stored one.
AsyncOperationHandle<> LocalizationSettings::InitializationOperation()
{
    LocalizationState& state = State();
    if (!state.initialization.IsValid())
        state.initialization = Content::GetResourceManager().StartOperation(std::make_shared<InitializeOperation>());
    return state.initialization.Acquire();
}

LocalesProvider& LocalizationSettings::AvailableLocales() { return State().locales; }

Locale* LocalizationSettings::SelectedLocale() { return State().selected; }

void LocalizationSettings::SetSelectedLocale(Locale* locale)
{
    LocalizationState& state = State();
    // Compares addresses, not codes: a separate Locale object with the code "en" is refused even
    // when "en" is offered, so the selection cannot point to an object the provider does not own.
    // Null passes and clears the selection.
    if (locale && state.locales.GetLocale(locale->code) != locale) {
        Log::Error("Localization: the locale '" + locale->code + "' is not one of the available locales.");
        return;
    }
    // Selecting the current locale again notifies nobody.
    if (state.selected == locale)
        return;
    // Stored before anyone is told, so databases and handlers that ask for SelectedLocale get the
    // new one.
    state.selected = locale;
    // The databases first, so handlers of the event already find the new locale's loaded tables.
    state.strings.State().OnLocaleChanged(locale);
    state.assets.State().OnLocaleChanged(locale);
    state.changed.Invoke(locale);
}

LocalizationSettings::LocaleChangedEvent& LocalizationSettings::SelectedLocaleChanged() { return State().changed; }

LocalizedStringDatabase& LocalizationSettings::StringDatabase() { return State().strings; }

LocalizedAssetDatabase& LocalizationSettings::AssetDatabase() { return State().assets; }

void LocalizationSettings::AddGlobalVariablesGroup(std::string name, Ref<VariablesGroupAsset> group)
{
    if (name.empty() || !group) {
        Log::Error("Localization: a global variables group needs a name and a group ('" + name + "' refused).");
        return;
    }
    LocalizationState& state = State();
    // A group already held under this name is replaced.
    state.globalGroups[std::move(name)] = std::move(group);
    // Strings are refreshed after the map has changed, so they are formatted with the new group,
    // and before handlers of the event run.
    state.strings.State().RefreshAll();
    state.globalGroupsChanged.Invoke();
}

// Returns false for an unknown name, with no refresh and no event.
bool LocalizationSettings::RemoveGlobalVariablesGroup(std::string_view name)
{
    LocalizationState& state = State();
    auto it = state.globalGroups.find(name);
    if (it == state.globalGroups.end())
        return false;
    state.globalGroups.erase(it);
    state.strings.State().RefreshAll();
    state.globalGroupsChanged.Invoke();
    return true;
}

VariablesGroupAsset* LocalizationSettings::GlobalVariablesGroup(std::string_view name)
{
    // Avoids State() so that a lookup without an engine or without the localization service gives
    // nullptr, the same answer as for an unknown name.
    LocalizationState* state = Engine::HasCurrent() ? Engine::Current().FindService<LocalizationState>() : nullptr;
    if (!state)
        return nullptr;
    auto it = state->globalGroups.find(name);
    // A group that has been unloaded counts as none.
    return it == state->globalGroups.end() ? nullptr : it->second.Get();
}

Event<>& LocalizationSettings::GlobalVariablesGroupsChanged() { return State().globalGroupsChanged; }

} // namespace engine::localization
