/*
 * Gives derived tests a running engine plus helpers that register tables, move time on and count
 * loads. A table goes in under the address its own class computes from collection and locale code,
 * and the counters ask for that same address. Loads finish during engine ticks, so tests call
 * Frames after a change and before looking at the result. No locale is selected here; a derived
 * fixture does that once its tables are in.
 */
#pragma once
// An engine with in-memory content: locales added in code and string / asset tables registered
// at their content addresses, so tests can select locales and watch the tables load.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/content/MemoryAssets.h"
#include "engine/core/Engine.h"
#include "engine/localization/AssetTable.h"
#include "engine/localization/LocalizationSettings.h"
#include "engine/localization/StringTable.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngineOptions.h"

namespace engine::localization::testing {

class LocalizationFixture : public ::testing::Test {
protected:
    using Entries = std::map<std::string, std::string>;

    LocalizationFixture()
        : engine_(std::make_unique<Engine>(gctest::TestEngineOptions(dir_.Path()))),
          assets_(content::MemoryAssets::Create())
    {
        // AddLocale takes ownership and returns a plain pointer, so en_ and zhTW_ are borrowed and
        // must not be deleted.
        en_ = LocalizationSettings::AvailableLocales().AddLocale(std::make_unique<Locale>("en", "English"));
        zhTW_ = LocalizationSettings::AvailableLocales().AddLocale(
            std::make_unique<Locale>("zh-TW", "Chinese (Traditional)"));
    }

    void AddStringTable(const std::string& collection, const std::string& code, const Entries& entries)
    {
        auto table = std::make_unique<StringTable>(collection, code);
        for (const auto& [key, text] : entries)
            table->AddEntry(key, text);
        assets_->AddConfig(StringTable::TableAddress(collection, code), std::move(table));
    }

    // The entry values are content addresses, not assets. An asset is registered separately, and
    // an address without one makes a load fail.
    void AddAssetTable(const std::string& collection, const std::string& code, const Entries& entries)
    {
        auto table = std::make_unique<AssetTable>(collection, code);
        for (const auto& [key, address] : entries)
            table->AddEntry(key, address);
        assets_->AddConfig(AssetTable::TableAddress(collection, code), std::move(table));
    }

    // Counts string tables only, because the address is built by StringTable.
    int Loads(const std::string& collection, const std::string& code) const
    {
        return assets_->ProvideCount(StringTable::TableAddress(collection, code));
    }
    int Unloads(const std::string& collection, const std::string& code) const
    {
        return assets_->ReleaseCount(StringTable::TableAddress(collection, code));
    }

    void Frames(int count = 3)
    {
        for (int i = 0; i < count; ++i)
            engine_->Tick(0.016f);
    }

    // Declared first because engine_ is built from its path; it is therefore also destroyed last.
    gctest::TempDir dir_;
    std::unique_ptr<Engine> engine_;
    std::shared_ptr<content::MemoryAssets> assets_;
    Locale* en_ = nullptr;
    Locale* zhTW_ = nullptr;
    gctest::LogRecorder log_;
};

} // namespace engine::localization::testing
