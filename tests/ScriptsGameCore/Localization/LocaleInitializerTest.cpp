/*
 * Checks how the start-up language is chosen, selected and saved. A Device starts an engine with a
 * given system language, offers locales and runs InitLang for enough frames to finish; the tests
 * then read the selected locale, the saved preference and the log. A saved code goes before the
 * device language, and English is the fallback. The locales must be offered and any saved code set
 * before InitLang runs, because it makes its choice once per process.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "ScriptsGameCore/Localization/LocaleInitializer.h"
#include "engine/async/FireAndForget.h"
#include "engine/core/Engine.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/localization/LocalizationSettings.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngineOptions.h"

namespace GameCore::testing {
namespace {

using engine::SystemLanguage;
using engine::localization::Locale;
using engine::localization::LocalizationSettings;

// One simulated device with its own data directory. The selection and saved language are reached
// through static calls, so a test should have just one of these alive at a time.
struct Device {
    explicit Device(SystemLanguage language)
    {
        engine::EngineOptions options = gctest::TestEngineOptions(dir.Path());
        options.systemLanguage = language;
        engine = std::make_unique<engine::Engine>(options);
    }

    void Offer(const std::vector<std::string>& codes)
    {
        for (const auto& code : codes)
            LocalizationSettings::AvailableLocales().AddLocale(std::make_unique<Locale>(code, "Name " + code));
    }
    // Runs InitLang until the localization system is ready and the routine has gone on.
    void RunInitLang()
    {
        engine::FireAndForget(LocaleInitializer::InitLang());
        // Twenty frames of 0.1 seconds, two seconds of engine time, give the waiting routine room
        // to resume and finish.
        Tick(20);
    }
    void Tick(int frames)
    {
        for (int i = 0; i < frames; ++i)
            engine->Tick(0.1f);
    }
    static std::string Selected()
    {
        const Locale* locale = LocalizationSettings::SelectedLocale();
        return locale ? locale->code : "none";
    }
    int AlreadyInitialized() const
    {
        int count = 0;
        for (const auto& entry : log.entries)
            count += entry.condition == "[PATCH] Locale already initialized." ? 1 : 0;
        return count;
    }
    // Tells a language that was never saved from one saved as an empty string; CurLang returns an
    // empty string when nothing is saved.
    static std::optional<std::string> Saved()
    {
        if (!engine::PlayerPrefs::HasKey("language"))
            return std::nullopt;
        return engine::PlayerPrefs::GetString("language");
    }

    // The engine is created in the constructor body, after these members exist, so the recorder is
    // already there when it starts. On destruction the engine goes before the directory it uses.
    gctest::TempDir dir;
    std::unique_ptr<engine::Engine> engine;
    gctest::LogRecorder log;
};

// InitLang runs once per process, so each row is a test case of its own (ctest runs each case in
// its own process).
struct Choice {
    const char* name;
    const char* saved; // nullptr: nothing saved
    SystemLanguage device;
    std::vector<std::string> available;
    const char* selected;
    // An empty optional would mean that nothing was saved.
    std::optional<std::string> savedAfter;
};

// A non-empty saved code is tried first. Without one, a Traditional Chinese device wants "zh-TW",
// a Simplified one "zh" and the others here "en". If the wanted code is not offered, the choice
// goes straight to "en": a Traditional device with just "en" and "zh" gets "en", not "zh". The
// result is saved, so a saved "fr" that is no longer offered is overwritten with "en".
const Choice kChoices[] = {
    {"TraditionalDeviceWithZhTW", nullptr, SystemLanguage::ChineseTraditional, {"en", "zh", "zh-TW"}, "zh-TW",
        "zh-TW"},
    {"TraditionalDeviceWithoutZhTW", nullptr, SystemLanguage::ChineseTraditional, {"en", "zh"}, "en", "en"},
    {"SimplifiedDevice", nullptr, SystemLanguage::ChineseSimplified, {"en", "zh", "zh-TW"}, "zh", "zh"},
    {"PlainChineseDeviceIsNotToldApart", nullptr, SystemLanguage::Chinese, {"en", "zh", "zh-TW"}, "en", "en"},
    {"OtherDeviceLanguage", nullptr, SystemLanguage::French, {"en", "fr"}, "en", "en"},
    {"EmptySavedCodeCountsAsNone", "", SystemLanguage::ChineseTraditional, {"en", "zh-TW"}, "zh-TW", "zh-TW"},
    {"SavedCodeWinsOverTheDevice", "zh", SystemLanguage::ChineseTraditional, {"en", "zh", "zh-TW"}, "zh", "zh"},
    {"SavedCodeNoLongerOffered", "fr", SystemLanguage::English, {"en", "zh"}, "en", "en"},
    {"CodesAreExact", "ZH-tw", SystemLanguage::English, {"en", "zh-TW"}, "en", "en"},
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its raw
// bytes.
void PrintTo(const Choice& choice, std::ostream* os) { *os << choice.name; }

class LocaleInitializerChoice : public ::testing::TestWithParam<Choice> { };

TEST_P(LocaleInitializerChoice, SelectsAndSaves)
{
    const Choice& c = GetParam();
    Device device(c.device);
    device.Offer(c.available);
    // An empty string is not null, so that row does save an empty code and tests that it is
    // ignored.
    if (c.saved)
        LocaleInitializer::SetLang(c.saved);
    device.RunInitLang();
    EXPECT_EQ(Device::Selected(), c.selected);
    EXPECT_EQ(Device::Saved(), c.savedAfter);
    EXPECT_EQ(LocaleInitializer::CurLang(), c.savedAfter.value_or(""));
    const Locale* locale = LocalizationSettings::SelectedLocale();
    ASSERT_NE(locale, nullptr);
    EXPECT_TRUE(device.log.Contains(engine::LogType::Log, "[PATCH] Locale: " + locale->ToString()));
}

// GoogleTest accepts only unique names of letters, digits and underscores here, which limits what
// a row may be called.
INSTANTIATE_TEST_SUITE_P(Rows, LocaleInitializerChoice, ::testing::ValuesIn(kChoices),
    [](const ::testing::TestParamInfo<Choice>& row) { return std::string(row.param.name); });

TEST(LocaleInitializer, WithoutTheWantedLocaleOrEnglishKeepsTheSelectionAndSavesNothing)
{
    Device device(SystemLanguage::ChineseTraditional);
    device.Offer({"de", "fr"});
    // Selected beforehand, so that keeping the selection can be told from having none.
    LocalizationSettings::SetSelectedLocale(LocalizationSettings::AvailableLocales().GetLocale("de"));
    device.RunInitLang();
    EXPECT_EQ(Device::Selected(), "de");
    EXPECT_EQ(Device::Saved(), std::nullopt);
    EXPECT_TRUE(device.log.Contains(engine::LogType::Warning,
        "[PATCH] Locale: neither 'zh-TW' nor 'en' is available; the selection stays."));
    EXPECT_TRUE(device.log.Contains(engine::LogType::Log, "[PATCH] Locale: Name de (de)"));
}

TEST(LocaleInitializer, WaitsForTheLocalizationSystemAndRunsOncePerProcess)
{
    Device device(SystemLanguage::English);
    device.Offer({"en", "zh"});
    LocaleInitializer::SetLang("zh");
    // The handle is held across frames to watch readiness, and released at the end of the test.
    auto init = LocalizationSettings::InitializationOperation();
    ASSERT_FALSE(init.IsDone()) << "the content system answers in a later frame";

    engine::FireAndForget(LocaleInitializer::InitLang());
    EXPECT_EQ(Device::Selected(), "none") << "nothing is chosen before the localization system is ready";
    // A second start while the first still waits only warns.
    engine::FireAndForget(LocaleInitializer::InitLang());
    EXPECT_EQ(device.AlreadyInitialized(), 1);
    EXPECT_TRUE(device.log.Contains(engine::LogType::Warning, "[PATCH] Locale already initialized."));

    device.Tick(20);
    EXPECT_TRUE(init.IsDone());
    EXPECT_EQ(Device::Selected(), "zh");

    // The saved code is still "zh", so a second run of the choice would switch away from "en" and
    // be noticed.
    LocalizationSettings::SetSelectedLocale(LocalizationSettings::AvailableLocales().GetLocale("en"));
    engine::FireAndForget(LocaleInitializer::InitLang());
    device.Tick(2);
    EXPECT_EQ(Device::Selected(), "en") << "a later start changes nothing";
    // One warning from the start during the wait and one from this late start.
    EXPECT_EQ(device.AlreadyInitialized(), 2);
    init.Release();
}

TEST(LocaleInitializer, SetLangSavesWithoutSelecting)
{
    Device device(SystemLanguage::English);
    device.Offer({"en", "zh"});
    EXPECT_EQ(LocaleInitializer::CurLang(), "");
    LocaleInitializer::SetLang("zh");
    EXPECT_EQ(LocaleInitializer::CurLang(), "zh");
    // Saving alone leaves the current selection as it is; the code takes effect when InitLang
    // reads it.
    EXPECT_EQ(Device::Selected(), "none");
}

} // namespace
} // namespace GameCore::testing
