/*
 * Picks the locale in a coroutine that first waits for the localization system, since the
 * available locales are consulted only after that. The saved code takes precedence over the
 * device's language, and the default language is tried when the wanted locale is missing. The
 * result is written back to the preferences only when it differs from what was saved.
 */
#include "ScriptsGameCore/Localization/LocaleInitializer.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/localization/LocalizationSettings.h"

namespace GameCore {

using engine::localization::Locale;
using engine::localization::LocalizationSettings;

namespace {

// Gives up the routine's reference to the initialisation also when its frame is destroyed while it
// waits (its owner destroyed or deactivated).
class HeldOperation {
public:
    // Takes over one reference, which the destructor gives back. Copying is deleted so that it
    // cannot be released twice.
    explicit HeldOperation(engine::content::AsyncOperationHandle<> handle) : handle_(std::move(handle)) { }
    HeldOperation(const HeldOperation&) = delete;
    HeldOperation& operator=(const HeldOperation&) = delete;
    ~HeldOperation()
    {
        if (handle_.IsValid())
            handle_.Release();
    }
    const engine::content::AsyncOperationHandle<>& Get() const { return handle_; }

private:
    engine::content::AsyncOperationHandle<> handle_;
};

} // namespace

std::string LocaleInitializer::CurLang() { return engine::PlayerPrefs::GetString(saveKey); }

void LocaleInitializer::SetLang(const std::string& lang) { engine::PlayerPrefs::SetString(saveKey, lang); }

std::string LocaleInitializer::DeviceLang()
{
    // Only the two Chinese variants are told apart. A device set to French gets the default even
    // if a French locale is available.
    switch (engine::Application::SystemLanguage()) {
    case engine::SystemLanguage::ChineseSimplified:
        return "zh";
    case engine::SystemLanguage::ChineseTraditional:
        return "zh-TW";
    default:
        return std::string(DefaultLang);
    }
}

engine::Task<void> LocaleInitializer::InitLang()
{
    if (_isInited) {
        engine::Log::Warning("[PATCH] Locale already initialized.");
        co_return;
    }
    // Set before the first suspension, so a second call made during the wait already sees it and
    // returns.
    _isInited = true;
    {
        HeldOperation initialization(LocalizationSettings::InitializationOperation());
        co_await initialization.Get();
    }

    const std::string saved = CurLang();
    const std::string wanted = saved.empty() ? DeviceLang() : saved;
    std::string code = wanted;
    Locale* locale = LocalizationSettings::AvailableLocales().GetLocale(code);
    if (!locale) {
        code = std::string(DefaultLang);
        locale = LocalizationSettings::AvailableLocales().GetLocale(code);
    }
    if (locale) {
        LocalizationSettings::SetSelectedLocale(locale);
        // With "fr" saved but not available, "en" is selected and replaces "fr" in the
        // preferences. With "zh" saved and available, nothing is written.
        if (code != saved)
            SetLang(code);
    } else {
        // Selecting none would blank every text; the choice is made again at the next start.
        engine::Log::Warning("[PATCH] Locale: neither '" + wanted + "' nor '" + std::string(DefaultLang)
            + "' is available; the selection stays.");
    }
    // Read back from the settings, not taken from the local variable, so the log is also right
    // when no locale was found and the earlier selection stays.
    const Locale* selected = LocalizationSettings::SelectedLocale();
    engine::Log::Info("[PATCH] Locale: " + (selected ? selected->ToString() : std::string()));
}

} // namespace GameCore
