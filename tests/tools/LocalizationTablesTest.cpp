/*
 * Builds a small package from localization table descriptions, runs an engine on it and checks the
 * texts and assets delivered for two locales, then feeds faulty descriptions to the table reader
 * and checks its messages. The engine is created first because its options say where the package
 * goes; the package is built next, and localization is initialized after that. The second test
 * needs no engine: it calls the reader directly, then runs one whole build to see that a refused
 * table leaves no package folder.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/content/TextAsset.h"
#include "engine/core/Engine.h"
#include "engine/localization/LocalizationSettings.h"
#include "engine/localization/LocalizedAsset.h"
#include "engine/localization/LocalizedStringDatabase.h"
#include "engine/localization/LocalizedString.h"
#include "engine/localization/Variables.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngineOptions.h"
#include "tools/ContentBuilder.h"
#include "tools/LocalizationTables.h"

namespace tools {
namespace {

using engine::json::Json;
namespace loc = engine::localization;

class LocalizationTablesTest : public ::testing::Test {
protected:
    // The stream is a temporary, so the file is flushed and closed when the statement ends and the
    // build can read it whole.
    void Write(const std::string& name, const Json& json) { std::ofstream(dir_ / name) << json.dump(); }

    // Locales en and zh-TW, the string table "UI" and the asset table "Art", built into the package.
    void BuildPackage(const std::filesystem::path& packageDir)
    {
        Write("en.json", {{"type", "engine.localization.Locale"}, {"fields", {{"code", "en"}}}});
        Write("zh-TW.json", {{"type", "engine.localization.Locale"}, {"fields", {{"code", "zh-TW"}}}});
        // "Welcome" has a text per locale with a {name} placeholder, while "Ok" is one plain
        // string with no locale named, so both forms of an entry go through the build.
        Write("UI.json",
            {{"collection", "UI"}, {"locales", {"en", "zh-TW"}},
                {"entries", {{"Welcome", {{"en", "Welcome, {name}!"}, {"zh-TW", "歡迎, {name}!"}}}, {"Ok", "OK"}}}});
        // The entries of an asset table hold addresses, not file names; they repeat the addresses
        // of the two text entries in the description below.
        Write("Art.json",
            {{"collection", "Art"}, {"type", "asset"}, {"locales", {"en", "zh-TW"}},
                {"entries", {{"Logo", {{"en", "Art/logo_en.txt"}, {"zh-TW", "Art/logo_zh.txt"}}}}}});
        std::ofstream(dir_ / "logo_en.txt") << "EN";
        std::ofstream(dir_ / "logo_zh.txt") << "ZH";
        const Json description = {{"groups",
            Json::array({{{"name", "localization"},
                {"entries",
                    Json::array(
                        {{{"address", "Locales/en"}, {"source", "en.json"}, {"kind", "config"}, {"labels", {"Locale"}}},
                            {{"address", "Locales/zh-TW"}, {"source", "zh-TW.json"}, {"kind", "config"},
                                {"labels", {"Locale"}}},
                            {{"kind", "localization_table"}, {"source", "UI.json"}},
                            {{"kind", "localization_table"}, {"source", "Art.json"}},
                            {{"address", "Art/logo_en.txt"}, {"source", "logo_en.txt"}, {"kind", "text"}},
                            {{"address", "Art/logo_zh.txt"}, {"source", "logo_zh.txt"}, {"kind", "text"}}})}}})}};
        BuildOptions options;
        options.packageDir = packageDir;
        ContentBuilder::Build(ContentDescription::FromJson(description, dir_.Path()), options);
    }

    gctest::TempDir dir_;
};

TEST_F(LocalizationTablesTest, ABuiltTableDescriptionLoadsAsOneTablePerLocale)
{
    engine::Engine engine(gctest::TestEngineOptions(dir_.Path()));
    BuildPackage(engine.Options().streamingAssetsPath);
    // Loading moves on with the ticks. Twenty are the bound, so an initialization that hangs fails
    // at the assertion below instead of looping forever.
    auto init = loc::LocalizationSettings::InitializationOperation();
    for (int i = 0; i < 20 && !init.IsDone(); ++i)
        engine.Tick(0.1f);
    ASSERT_TRUE(init.IsDone());
    init.Release();
    // Picked before anything subscribes, so the first text and asset expected below are the zh-TW
    // ones.
    loc::LocalizationSettings::SetSelectedLocale(loc::LocalizationSettings::AvailableLocales().GetLocale("zh-TW"));

    loc::LocalizedString welcome("UI", "Welcome");
    welcome.Add("name", std::make_shared<loc::StringVariable>("Ann"));
    std::string shown;
    engine::Connection c = welcome.StringChanged().Connect([&](const std::string& text) { shown = text; });
    loc::LocalizedAsset<engine::content::TextAsset> logo("Art", "Logo");
    std::string logoText;
    engine::Connection c2 = logo.AssetChanged().Connect(
        [&](engine::Ref<engine::content::TextAsset> text) { logoText = text ? text->Text() : "<none>"; });
    for (int i = 0; i < 10; ++i)
        engine.Tick(0.1f);
    EXPECT_EQ(shown, "歡迎, Ann!");
    EXPECT_EQ(logoText, "ZH");

    // Nothing subscribes again: the change of locale alone must make both existing connections
    // deliver the other locale's value.
    loc::LocalizationSettings::SetSelectedLocale(loc::LocalizationSettings::AvailableLocales().GetLocale("en"));
    for (int i = 0; i < 10; ++i)
        engine.Tick(0.1f);
    EXPECT_EQ(shown, "Welcome, Ann!");
    EXPECT_EQ(logoText, "EN");
    EXPECT_EQ(loc::LocalizationSettings::StringDatabase().GetLocalizedString("UI", "Ok"), "OK");
}

TEST_F(LocalizationTablesTest, ADescriptionThatDoesNotFitIsRefusedByName)
{
    struct Case {
        Json table;
        const char* error;
    };
    // Each description breaks one rule and is otherwise well formed, so a message can be matched
    // to that rule. Empty containers are written Json::object() and Json::array() because a bare
    // {} would be null.
    const Case cases[] = {
        {Json {{"locales", {"en"}}, {"entries", Json::object()}}, "\"collection\" must name"},
        {Json {{"collection", "UI"}, {"type", "sound"}, {"locales", {"en"}}, {"entries", Json::object()}},
            "\"type\" must be"},
        {Json {{"collection", "UI"}, {"locales", Json::array()}, {"entries", Json::object()}}, "\"locales\" must"},
        {Json {{"collection", "UI"}, {"locales", {"en", "en"}}, {"entries", Json::object()}}, "listed twice"},
        {Json {{"collection", "U/I"}, {"locales", {"en"}}, {"entries", Json::object()}}, "may not hold '/'"},
        {Json {{"collection", "UI"}, {"locales", {"en", "zh"}}, {"entries", {{"A", {{"en", "a"}}}}}},
            "entry \"A\": no text for the locale \"zh\""},
        {Json {{"collection", "UI"}, {"locales", {"en"}}, {"entries", {{"A", {{"en", "a"}, {"fr", "b"}}}}}},
            "entry \"A\": the locale \"fr\" is not in \"locales\""},
        {Json {{"collection", "UI"}, {"locales", {"en"}}, {"entries", {{"A", 3}}}}, "entry \"A\": must be a text"},
        {Json {{"collection", "UI"}, {"locales", {"en"}}, {"entries", {{"A", {{"en", 3}}}}}},
            "the text for \"en\" must be a string"},
    };
    for (const auto& c : cases) {
        try {
            LocalizationTable::FromJson(c.table, "UI.json");
            ADD_FAILURE() << "accepted: " << c.table.dump();
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
            // rfind with position 0 can match only at the very start, so 0 means the message opens
            // with the source name and npos means it does not.
            EXPECT_EQ(std::string(error.what()).rfind("UI.json: ", 0), 0u) << error.what();
        }
    }

    // A build with a bad table writes no package.
    Write("Bad.json", {{"collection", "UI"}, {"locales", {"en"}}, {"entries", {{"A", 3}}}});
    const Json description = {{"groups",
        Json::array({{{"name", "loc"},
            {"entries", Json::array({{{"kind", "localization_table"}, {"source", "Bad.json"}}})}}})}};
    BuildOptions options;
    options.packageDir = dir_ / "package";
    EXPECT_THROW(
        ContentBuilder::Build(ContentDescription::FromJson(description, dir_.Path()), options), std::runtime_error);
    // The test never made this folder, so its absence shows that the build threw before creating
    // its first directory.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "package"));
}

} // namespace
} // namespace tools
