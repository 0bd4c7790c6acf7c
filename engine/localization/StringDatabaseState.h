#pragma once
// Inside LocalizedStringDatabase: the tables in use and the live strings that use them.
//
// Each collection in use has one TableUse: the database's own reference on the table of the
// selected locale, the live strings that show it (a string also joins the tables of the nested
// strings it shows) and whether it is held by a preload. A string's slot is cleared rather than
// erased while the users are being refreshed, and uses nobody needs are dropped once no refresh
// runs, so a handler may create, re-point or destroy strings freely.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/content/AsyncOperationHandle.h"
#include "engine/core/Connection.h"
#include "engine/core/Ref.h"
#include "engine/localization/Locale.h"
#include "engine/localization/SmartFormat.h"
#include "engine/localization/StringTable.h"

namespace engine::localization {

class IVariable;
class LocalizedString;
class VariablesGroupAsset;

namespace detail {

class StringDatabaseState;
struct LiveString;

struct TableUse {
    std::string name;
    bool held = false;
    std::vector<LiveString*> users;
    std::size_t holes = 0;
    // The database's own reference; the table of `localeCode`.
    content::AsyncOperationHandle<StringTable> load;
    std::string localeCode;
    mutable Ref<StringTable> resolved;
    mutable const content::AsyncOperationBase* resolvedFor = nullptr;

    bool IsLoading() const { return load.IsValid() && !load.IsDone(); }
    // Loaded successfully: the table; else nullptr. Looked up once per load.
    const StringTable* Table() const;
    bool Failed() const { return load.IsDone() && !Table(); }
    bool Needed() const { return held || users.size() > holes; }
};

// What a live LocalizedString keeps: its places in the tables' user lists, the variables and
// groups it listens to, and the text it delivered last.
struct LiveString {
    LiveString(LocalizedString& owner, std::weak_ptr<StringDatabaseState> database);
    LiveString(const LiveString&) = delete;
    LiveString& operator=(const LiveString&) = delete;
    ~LiveString();

    struct Membership {
        TableUse* use;
        std::size_t index;
    };

    LocalizedString* owner;
    std::weak_ptr<StringDatabaseState> database;
    // The first is the string's own table (when it names one); then the nested strings' tables.
    std::vector<Membership> memberships;
    std::vector<IVariable*> watched;
    std::vector<VariablesGroupAsset*> watchedGroups;
    std::vector<Connection> connections;
    std::string current;
    bool hasCurrent = false;
    // The reference changed since the tables were last joined.
    bool referenceChanged = true;
    // The entry in the last tables it was found in, by table serial and revision: a switch back
    // to a locale whose table is still loaded finds its entry without a lookup.
    struct FoundEntry {
        std::uint64_t serial = 0;
        std::uint64_t revision = 0;
        const StringTable::Entry* entry = nullptr;
    };
    std::array<FoundEntry, 4> found {};
    std::size_t nextFound = 0;
    // Where the entry stood in the last table it was looked up in.
    std::size_t entryIndex = StringTable::kNoIndex;
    const StringTable::Entry* FindEntry(const StringTable& table, std::string_view key);
    // Reused by every refresh (see LocalizedString::RefreshOnce).
    std::vector<std::string> tablesScratch;
    std::vector<IVariable*> usedScratch;
    std::vector<VariablesGroupAsset*> groupsScratch;
    std::vector<std::string> problemsScratch;
    // A refresh asked for while one runs (from a handler) runs right after it.
    bool refreshing = false;
    bool again = false;
    bool againRewatch = false;

    // Joins exactly the uses of `tables` (own table first).
    void SyncTables(const std::vector<std::string>& tables);
    void LeaveAll();
};

class StringDatabaseState : public std::enable_shared_from_this<StringDatabaseState> {
public:
    // The use of `name`, made (and its load for the selected locale started) when missing.
    TableUse& Use(std::string_view name);
    TableUse* Find(std::string_view name) const;
    std::size_t Join(TableUse& use, LiveString& live);
    void Leave(TableUse& use, std::size_t index);

    // A load of the table of `name` for `localeCode` with a reference for the caller; a failed
    // handle naming both when content has no such table.
    static content::AsyncOperationHandle<StringTable> LoadTable(std::string_view name, std::string_view localeCode);

    // Every use follows the new locale; each use's strings are refreshed once its table is there.
    void OnLocaleChanged(Locale* locale);
    // Every live string formats again (a global group came or went).
    void RefreshAll();
    // Drops the preload hold of `name`.
    void Release(std::string_view name);

private:
    void StartLoad(TableUse& use, const std::string& localeCode);
    void Deliver(TableUse& use);
    void Tidy();

    std::unordered_map<std::string, std::unique_ptr<TableUse>> uses_;
    int delivering_ = 0;
};

// The entry `key` of `table` formatted with `context`; nullopt when the table has no such entry.
std::optional<std::string> FormatEntry(
    const StringTable& table, std::string_view key, const SmartFormatContext& context);

} // namespace detail
} // namespace engine::localization
