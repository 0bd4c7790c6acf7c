#pragma once
// The string tables in use, per collection name, for the selected locale. A table stays loaded
// while a live LocalizedString uses it, while a handle from GetTableAsync is held, or while it is
// preloaded (until ReleaseTable). A locale switch loads the new locale's table of every
// collection in use, releases the old one and refreshes every live string of that collection as
// soon as its new table is there (at once when it was already loaded).
//
//   auto handle = LocalizationSettings::StringDatabase().GetTableAsync("UI");
//   co_await handle;  ...  handle.Release();
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/AsyncOperationHandle.h"
#include "engine/core/Value.h"
#include "engine/localization/Locale.h"
#include "engine/localization/StringTable.h"

namespace engine::localization {

class IVariableGroup;

namespace detail {
struct LiveString;
class StringDatabaseState;
} // namespace detail

class LocalizedStringDatabase {
public:
    LocalizedStringDatabase();
    ~LocalizedStringDatabase();
    LocalizedStringDatabase(const LocalizedStringDatabase&) = delete;
    LocalizedStringDatabase& operator=(const LocalizedStringDatabase&) = delete;

    // The table of that collection for `locale` (the selected one when null). The handle carries
    // a reference of its own: Release it when done. A missing table, an empty name or no locale:
    // a failed handle whose error names the table and the locale.
    content::AsyncOperationHandle<StringTable> GetTableAsync(std::string_view tableName, Locale* locale = nullptr);
    // Starts loading these tables for the selected locale and keeps them (and their successors
    // after a locale switch) until ReleaseTable. The handle completes when every load has ended,
    // whatever the outcome; Release it when done.
    content::AsyncOperationHandle<> PreloadTables(std::span<const std::string> tableNames);
    // Drops the database's hold from PreloadTables / GetLocalizedString; live strings and held
    // handles keep the table loaded.
    void ReleaseTable(std::string_view tableName);
    // The loaded table of the selected locale, or nullptr when it is not loaded (yet).
    const StringTable* FindLoadedTable(std::string_view tableName) const;
    bool IsTableInUse(std::string_view tableName) const;

    // The entry formatted at once, for the selected locale, with positional `arguments`: the
    // table is loaded synchronously when needed and kept until ReleaseTable. "" with a warning
    // when the table or entry is missing.
    std::string GetLocalizedString(std::string_view tableName, std::string_view entryKey,
        std::span<const engine::Value> arguments = {}, const IVariableGroup* variables = nullptr);

    detail::StringDatabaseState& State() { return *state_; }
    std::weak_ptr<detail::StringDatabaseState> WeakState() const { return state_; }

private:
    std::shared_ptr<detail::StringDatabaseState> state_;
};

} // namespace engine::localization
