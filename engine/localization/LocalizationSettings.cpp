#include "engine/localization/LocalizationSettings.h"

#include "engine/content/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine::localization {
namespace {

using content::AsyncOperationHandle;
using content::AsyncOperationStatus;
using content::Content;

struct LocalizationState {
    explicit LocalizationState(Engine&) { }
    LocalesProvider locales;
    Locale* selected = nullptr;
    LocalizationSettings::LocaleChangedEvent changed;
    AsyncOperationHandle<> initialization;
};

LocalizationState& State() { return Engine::Current().Service<LocalizationState>(); }

// Content first, then the locale assets it names. Callbacks hold the operation weakly: the
// system's own reference keeps it alive, and an engine that goes away first takes it along.
class InitializeOperation final : public content::AsyncOperationBase {
public:
    std::string DebugName() const override { return "Localization initialization"; }

protected:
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
    std::weak_ptr<InitializeOperation> Weak()
    {
        return std::static_pointer_cast<InitializeOperation>(shared_from_this());
    }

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
            available.AddLocale(std::make_unique<Locale>(loaded->code, loaded->name));
        }
        ReleaseAll();
        Complete(std::any(), true, nullptr);
    }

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
    if (locale && state.locales.GetLocale(locale->code) != locale) {
        Log::Error("Localization: the locale '" + locale->code + "' is not one of the available locales.");
        return;
    }
    if (state.selected == locale)
        return;
    state.selected = locale;
    state.changed.Invoke(locale);
}

LocalizationSettings::LocaleChangedEvent& LocalizationSettings::SelectedLocaleChanged() { return State().changed; }

} // namespace engine::localization
