#pragma once
// An engine whose content holds locales, string tables, asset tables and fonts, built by the
// content build tool, with the localization system initialised and a locale selected:
//
//   gctest::LocalizationTestWorld world;
//   world.AddLocale("en", "English");
//   world.AddStrings("UI", "en", {{"Welcome", "Hello {name}"}});
//   world.AddFont("Fonts/Alpha", "Alpha-Regular");
//   world.AddAssets("UISpriteTable", "en", {{"ID_FONT", "Fonts/Alpha"}});
//   world.Start("en");
//
// Needs gc::tools and gc::engine_localization.
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/localization/AssetTable.h"
#include "engine/localization/LocalizationSettings.h"
#include "engine/localization/StringTable.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngineOptions.h"
#include "tools/ContentBuilder.h"

namespace gctest {

// Variables for the pair rule: Values("count", 3). (A braced list of engine::Value does not
// compile: its std::any constructor makes the copy check recurse.)
template<class... T> std::vector<engine::Value> Values(T&&... values)
{
    std::vector<engine::Value> out;
    out.reserve(sizeof...(T));
    (out.emplace_back(std::forward<T>(values)), ...);
    return out;
}

class LocalizationTestWorld {
public:
    using Entries = std::map<std::string, std::string>;
    using Json = engine::json::Json;

    // `customize` may change the test engine's options (a device language, say).
    explicit LocalizationTestWorld(const std::function<void(engine::EngineOptions&)>& customize = {})
    {
        engine::EngineOptions options = TestEngineOptions(dir_.Path());
        if (customize)
            customize(options);
        engine_ = std::make_unique<engine::Engine>(std::move(options));
    }

    void AddLocale(const std::string& code, const std::string& name)
    {
        AddConfig("Locales/" + code, {{"type", "engine.localization.Locale"}, {"fields", {{"code", code}, {"name", name}}}},
            {std::string(engine::localization::LocalizationSettings::kLocaleLabel)});
    }
    void AddStrings(const std::string& collection, const std::string& code, const Entries& entries)
    {
        AddConfig(engine::localization::StringTable::TableAddress(collection, code),
            {{"type", "engine.localization.StringTable"},
                {"fields", {{"tableCollectionName", collection}, {"localeIdentifier", code}, {"entries", entries}}}});
    }
    void AddAssets(const std::string& collection, const std::string& code, const Entries& entries)
    {
        AddConfig(engine::localization::AssetTable::TableAddress(collection, code),
            {{"type", "engine.localization.AssetTable"},
                {"fields", {{"tableCollectionName", collection}, {"localeIdentifier", code}, {"entries", entries}}}});
    }
    // A font asset of the text renderer; content names it after the last part of its address.
    void AddFont(const std::string& address, const std::string& faceName)
    {
        AddConfig(address, {{"type", "engine.text.FontAsset"}, {"fields", {{"faceName", faceName}}}});
    }

    // Builds the content, initialises localization and selects `code` (none when empty).
    void Start(const std::string& code)
    {
        Json description = {{"groups", Json::array({{{"name", "localization"}, {"entries", entries_}}})}};
        tools::BuildOptions options;
        options.packageDir = engine_->Options().streamingAssetsPath;
        tools::ContentBuilder::Build(tools::ContentDescription::FromJson(description, dir_.Path()), options);
        auto init = engine::localization::LocalizationSettings::InitializationOperation();
        for (int i = 0; i < 50 && !init.IsDone(); ++i)
            Tick();
        init.Release();
        if (!code.empty())
            Select(code);
    }

    void Select(const std::string& code)
    {
        engine::localization::LocalizationSettings::SetSelectedLocale(
            engine::localization::LocalizationSettings::AvailableLocales().GetLocale(code));
    }

    void Tick(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            engine_->Tick(1.0f / 60);
    }

    engine::Engine& Engine() { return *engine_; }
    const TempDir& Dir() const { return dir_; }

private:
    void AddConfig(const std::string& address, const Json& config, std::vector<std::string> labels = {})
    {
        const std::string source = "source_" + std::to_string(entries_.size()) + ".json";
        std::ofstream(dir_ / source) << config.dump();
        entries_.push_back({{"address", address}, {"source", source}, {"kind", "config"}, {"labels", labels}});
    }

    TempDir dir_;
    std::unique_ptr<engine::Engine> engine_;
    Json entries_ = Json::array();
};

} // namespace gctest
