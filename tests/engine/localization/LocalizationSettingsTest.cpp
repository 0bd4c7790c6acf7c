/*
 * Tests how LocalizationSettings finds its locales at start-up and how it announces a change of
 * selection. For the first, BuildLocales writes small source files and builds a real content
 * package from them, then Initialize ticks the engine until the operation is done, and Codes lists
 * what was found. The package has to be built before Initialize is called. The selection test
 * skips content and adds its locales directly.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/localization/LocalizationSettings.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngineOptions.h"
#include "tools/ContentBuilder.h"

namespace engine::localization {
namespace {

using engine::json::Json;

class Localization : public ::testing::Test {
public:
    Localization() : engine_(std::make_unique<Engine>(gctest::TestEngineOptions(dir_.Path()))) { }

    // Builds a package whose content holds the given locale assets (code, name) and one asset
    // of another kind under the same label, which must not count as a locale.
    void BuildLocales(const std::vector<std::pair<std::string, std::string>>& locales)
    {
        Json entries = Json::array();
        for (const auto& [code, name] : locales) {
            const std::string source = code + ".json";
            // The stream is a temporary, so the file is closed and complete at the end of this
            // statement, before the builder reads it.
            std::ofstream(dir_ / source)
                << Json {{"type", "engine.localization.Locale"}, {"fields", {{"code", code}, {"name", name}}}}.dump();
            entries.push_back({{"address", "Locales/" + code}, {"source", source}, {"kind", "config"},
                {"labels", {LocalizationSettings::kLocaleLabel}}});
        }
        std::ofstream(dir_ / "note.txt") << "not a locale";
        // It carries the same label as the locales, so a search by label alone finds it too; only
        // its kind sets it apart.
        entries.push_back({{"address", "Locales/note"}, {"source", "note.txt"}, {"kind", "text"},
            {"labels", {LocalizationSettings::kLocaleLabel}}});
        Json description = {{"groups", Json::array({{{"name", "locales"}, {"entries", entries}}})}};
        tools::BuildOptions options;
        // The package goes where this engine's options place streaming assets, which lets
        // initialisation find it without further setup.
        options.packageDir = engine_->Options().streamingAssetsPath;
        tools::ContentBuilder::Build(tools::ContentDescription::FromJson(description, dir_.Path()), options);
    }

    // Ticks at most 20 times, two simulated seconds, so an operation that never ends fails the
    // check and does not hang the test. The caller gets the handle and has to release it.
    content::AsyncOperationHandle<> Initialize()
    {
        auto handle = LocalizationSettings::InitializationOperation();
        for (int i = 0; i < 20 && !handle.IsDone(); ++i)
            engine_->Tick(0.1f);
        EXPECT_TRUE(handle.IsDone());
        return handle;
    }

    static std::vector<std::string> Codes()
    {
        std::vector<std::string> codes;
        for (const auto& locale : LocalizationSettings::AvailableLocales().Locales())
            codes.push_back(locale->Identifier().Code());
        return codes;
    }

    gctest::TempDir dir_;
    std::unique_ptr<Engine> engine_;
    gctest::LogRecorder log_;
};

TEST_F(Localization, InitialisationLoadsTheLocalesOfTheContentAndSelectsTheFirst)
{
    BuildLocales({{"en", "English"}, {"zh-TW", "Chinese (Traditional)"}});
    auto handle = Initialize();
    EXPECT_EQ(handle.Status(), content::AsyncOperationStatus::Succeeded);
    EXPECT_EQ(Codes(), (std::vector<std::string> {"en", "zh-TW"}));
    // The start-up locale, until the game chooses one.
    ASSERT_NE(LocalizationSettings::SelectedLocale(), nullptr);
    EXPECT_EQ(LocalizationSettings::SelectedLocale()->code, "en");
    EXPECT_EQ(LocalizationSettings::AvailableLocales().GetLocale("zh-TW")->ToString(), "Chinese (Traditional) (zh-TW)");
    // The lookup compares codes exactly, including upper and lower case.
    EXPECT_EQ(LocalizationSettings::AvailableLocales().GetLocale("ZH-tw"), nullptr);
    // Every call gives the same operation; it runs once.
    auto again = LocalizationSettings::InitializationOperation();
    EXPECT_EQ(again.Operation(), handle.Operation());
    // One more tick after the second request would reveal a second run, which would show up in the
    // number of locales.
    engine_->Tick(0.1f);
    EXPECT_EQ(Codes().size(), 2u);
    handle.Release();
    again.Release();
}

TEST_F(Localization, WithoutContentInitialisationStillCompletesWithAWarning)
{
    // No package was built, so there is nothing to find. That counts as success with no locales,
    // not as a failed operation.
    auto handle = Initialize();
    EXPECT_EQ(handle.Status(), content::AsyncOperationStatus::Succeeded);
    EXPECT_TRUE(Codes().empty());
    EXPECT_GE(log_.Count(LogType::Warning), 1);
    handle.Release();
}

TEST_F(Localization, SelectingRaisesTheChangeOnlyWhenItChanges)
{
    LocalesProvider& locales = LocalizationSettings::AvailableLocales();
    Locale* en = locales.AddLocale(std::make_unique<Locale>("en", "English"));
    Locale* zh = locales.AddLocale(std::make_unique<Locale>("zh", ""));
    ASSERT_TRUE(en && zh);
    // A code that is already present and an empty code are both refused with a null result, so
    // callers must check the pointer.
    EXPECT_EQ(locales.AddLocale(std::make_unique<Locale>("en", "Again")), nullptr);
    EXPECT_EQ(locales.AddLocale(std::make_unique<Locale>("", "Nameless")), nullptr);
    // Without a name the code stands in for it, giving zh (zh).
    EXPECT_EQ(zh->ToString(), "zh (zh)");

    std::vector<Locale*> changes;
    Connection connection
        = LocalizationSettings::SelectedLocaleChanged().Connect([&](Locale* l) { changes.push_back(l); });
    LocalizationSettings::SetSelectedLocale(en);
    LocalizationSettings::SetSelectedLocale(en);
    LocalizationSettings::SetSelectedLocale(zh);
    Locale stranger("fr", "French");
    // The provider does not own this locale, so selecting it is refused and zh stays selected.
    LocalizationSettings::SetSelectedLocale(&stranger);
    LocalizationSettings::SetSelectedLocale(nullptr);
    // Five calls give three signals: the repeated en and the stranger raise none, while clearing
    // the selection counts as a change and passes null.
    EXPECT_EQ(changes, (std::vector<Locale*> {en, zh, nullptr}));
    EXPECT_EQ(LocalizationSettings::SelectedLocale(), nullptr);
    EXPECT_EQ(log_.Count(LogType::Error), 1);
}

} // namespace
} // namespace engine::localization
