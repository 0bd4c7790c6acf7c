#pragma once
// The localization system's front, per engine: its initialisation, the available locales, the
// selected one, the string and asset databases and the global variable groups of smart strings.
//
//   co_await LocalizationSettings::InitializationOperation();   // or WaitForCompletion()
//   if (Locale* zh = LocalizationSettings::AvailableLocales().GetLocale("zh-TW"))
//       LocalizationSettings::SetSelectedLocale(zh);
//   std::string code = LocalizationSettings::SelectedLocale() ? ...->Identifier().Code() : "en";
//
// Initialisation waits for the content system, then loads every locale asset labelled "Locale"
// into the available locales. It always succeeds: content that does not initialise or a locale
// that does not load is logged as a warning and leaves the locales it could not read out. No
// locale is selected until someone selects one.
#include <string>
#include <string_view>

#include "engine/content/AsyncOperationHandle.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/localization/LocalesProvider.h"

namespace engine::localization {

class LocalizedAssetDatabase;
class LocalizedStringDatabase;
class VariablesGroupAsset;

class LocalizationSettings {
public:
    static constexpr std::string_view kLocaleLabel = "Locale";
    using LocaleChangedEvent = Event<Locale*>;

    LocalizationSettings() = delete;

    // Starts once per engine; every call returns the same operation with a reference of its own
    // (Release it when done; the system keeps one of its own). When it ends with no locale
    // selected, the first available one becomes the start-up locale.
    static content::AsyncOperationHandle<> InitializationOperation();
    static LocalesProvider& AvailableLocales();
    // None until one is selected.
    static Locale* SelectedLocale();
    // Selects one of the available locales (or none); raises SelectedLocaleChanged when the
    // selection changes. A locale that is not offered is refused with an error.
    static void SetSelectedLocale(Locale* locale);
    static LocaleChangedEvent& SelectedLocaleChanged();

    static LocalizedStringDatabase& StringDatabase();
    static LocalizedAssetDatabase& AssetDatabase();

    // Global variable groups, read by smart strings as "{name.variable}" ("{global.player}"). A
    // name may be registered once; registering it again replaces the group, and every live string
    // that showed the old one is refreshed. The group stays the caller's (a Ref).
    static void AddGlobalVariablesGroup(std::string name, Ref<VariablesGroupAsset> group);
    static bool RemoveGlobalVariablesGroup(std::string_view name);
    static VariablesGroupAsset* GlobalVariablesGroup(std::string_view name);
    // Raised after a global group is added, replaced or removed.
    static Event<>& GlobalVariablesGroupsChanged();
};

} // namespace engine::localization
