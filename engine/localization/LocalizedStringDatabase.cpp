/*
 * Keeps one shared use per string table name, loads its table for the selected locale and
 * refreshes the live strings that joined it. A string joins and leaves through SyncTables and
 * LeaveAll; StartLoad begins a load, and its end leads to Deliver, which asks each joined string
 * to format again. The counter delivering_ is raised during such passes: leaving then only blanks
 * a slot and Tidy does nothing, so pointers and indexes stay valid until the outermost pass ends.
 * The public class at the end is a front for this state, adding synchronous lookups and holds that
 * last until ReleaseTable.
 */
#include "engine/localization/LocalizedStringDatabase.h"

#include <algorithm>

#include "engine/content/Content.h"
#include "engine/content/ContentError.h"
#include "engine/core/Log.h"
#include "engine/localization/LocalizationSettings.h"
#include "engine/localization/LocalizedString.h"
#include "engine/localization/StringDatabaseState.h"
#include "engine/localization/TableOperations.h"

namespace engine::localization {

using content::AsyncOperationHandle;

namespace detail {

// Gives the table only once its load has succeeded; a running or failed load yields nullptr. The
// result is cached together with the operation it came from, so later calls skip the status checks
// while the load stays the same.
const StringTable* TableUse::Table() const
{
    const content::AsyncOperationBase* operation = load.Operation().get();
    // The null check matters: with no load, operation and resolvedFor could both be null and would
    // otherwise count as a match.
    if (operation && operation == resolvedFor)
        return resolved.Get();
    if (!load.IsDone() || load.Status() != content::AsyncOperationStatus::Succeeded)
        return nullptr;
    // The database's reference keeps the result as it is until the load is replaced.
    resolved = load.Result();
    resolvedFor = operation;
    return resolved.Get();
}

// Looks in the small cache before searching the table. A hit is judged by table serial and
// revision alone, not by key, so the cached entries must all belong to the one key this string
// shows.
const StringTable::Entry* LiveString::FindEntry(const StringTable& table, std::string_view key)
{
    for (const FoundEntry& f : found)
        if (f.entry && f.serial == table.Serial() && f.revision == table.Revision())
            return f.entry;
    // entryIndex goes in as the starting hint and comes back updated for the next search.
    const StringTable::Entry* entry = table.FindEntry(key, entryIndex, &entryIndex);
    if (entry) {
        // The cache is a ring that overwrites its oldest slot: with two slots, nextFound runs 0,
        // 1, 0. Misses are not stored, so an absent entry is searched for again on each call.
        found[nextFound] = {table.Serial(), table.Revision(), entry};
        nextFound = (nextFound + 1) % found.size();
    }
    return entry;
}

LiveString::LiveString(LocalizedString& liveOwner, std::weak_ptr<StringDatabaseState> db)
    : owner(&liveOwner), database(std::move(db))
{
}

LiveString::~LiveString() { LeaveAll(); }

void LiveString::LeaveAll()
{
    // Once the database is gone the use pointers in memberships point at nothing, so they are
    // dropped without being followed.
    auto state = database.lock();
    if (state)
        for (const Membership& m : memberships)
            state->Leave(*m.use, m.index);
    memberships.clear();
}

// Makes the string a user of exactly the named tables, starting loads as needed through Use.
// Without a database it changes nothing.
void LiveString::SyncTables(const std::vector<std::string>& tables)
{
    auto state = database.lock();
    if (!state)
        return;
    // Compared by position, so the same names in another order count as a change: {"UI", "Menu"}
    // against {"Menu", "UI"} joins and leaves anew.
    bool same = tables.size() == memberships.size();
    for (std::size_t i = 0; same && i < tables.size(); ++i)
        same = memberships[i].use->name == tables[i];
    if (same)
        return;
    // Join the new ones before leaving the old, so a table both lists name stays loaded.
    std::vector<Membership> next;
    next.reserve(tables.size());
    for (const std::string& name : tables) {
        TableUse& use = state->Use(name);
        next.push_back({&use, state->Join(use, *this)});
    }
    for (const Membership& m : memberships)
        state->Leave(*m.use, m.index);
    memberships = std::move(next);
}

TableUse* StringDatabaseState::Find(std::string_view name) const
{
    auto it = uses_.find(std::string(name));
    return it == uses_.end() ? nullptr : it->second.get();
}

TableUse& StringDatabaseState::Use(std::string_view name)
{
    if (TableUse* existing = Find(name)) {
        // A use whose load failed or went (its locale was not selected then) tries again.
        Locale* selected = LocalizationSettings::SelectedLocale();
        if (selected && (!existing->load.IsValid() || existing->localeCode != selected->code))
            StartLoad(*existing, selected->code);
        return *existing;
    }
    auto made = std::make_unique<TableUse>();
    made->name = std::string(name);
    TableUse& use = *made;
    uses_.emplace(use.name, std::move(made));
    // With no locale selected the use exists without a load; OnLocaleChanged starts one when a
    // locale arrives.
    if (Locale* selected = LocalizationSettings::SelectedLocale())
        StartLoad(use, selected->code);
    return use;
}

// The returned index is the string's slot in users, which Leave needs to find it again.
std::size_t StringDatabaseState::Join(TableUse& use, LiveString& live)
{
    use.users.push_back(&live);
    return use.users.size() - 1;
}

// Gives up one slot. An index out of range or a slot already blanked is ignored.
void StringDatabaseState::Leave(TableUse& use, std::size_t index)
{
    if (index >= use.users.size() || !use.users[index])
        return;
    // A pass is walking users by index, so moving entries now could make it skip a string. The
    // slot becomes a hole for Tidy to close.
    if (delivering_ > 0) {
        use.users[index] = nullptr;
        ++use.holes;
        return;
    }
    // Swap-remove: the string moved into the slot learns its new index.
    LiveString* last = use.users.back();
    // With users {A, B, C} and index 0, C moves to slot 0, the size drops to 2, and C's membership
    // with index 2 is set to 0. Leaving the last slot moves nothing.
    use.users[index] = last;
    use.users.pop_back();
    if (index < use.users.size() && last) {
        for (auto& m : last->memberships)
            if (m.use == &use && m.index == use.users.size())
                m.index = index;
    }
    if (!use.Needed())
        Tidy();
}

// Touches no use, so the caller owns the returned handle and a locale switch does not replace it.
AsyncOperationHandle<StringTable> StringDatabaseState::LoadTable(std::string_view name, std::string_view localeCode)
{
    return LoadLocalizedTable<StringTable>(
        StringTable::TableAddress(name, localeCode), "string table", name, localeCode);
}

// Replaces the load of a use with one for localeCode. A table that is already there is delivered
// before this returns, otherwise on completion.
void StringDatabaseState::StartLoad(TableUse& use, const std::string& localeCode)
{
    AsyncOperationHandle<StringTable> previous = use.load;
    use.localeCode = localeCode;
    // A new operation may take the old one's address once that is gone.
    use.resolved = nullptr;
    use.resolvedFor = nullptr;
    use.load = LoadTable(use.name, localeCode);
    // Released after the new load took its reference, so a table shared by both stays.
    previous.Release();
    if (use.load.IsDone()) {
        Deliver(use);
        return;
    }
    // The callback holds the state weakly and finds the use by name, because both may be gone by
    // the time the load ends.
    use.load.Completed([weak = weak_from_this(), name = use.name, load = use.load](AsyncOperationHandle<StringTable>) {
        auto self = weak.lock();
        if (!self)
            return;
        TableUse* current = self->Find(name);
        // A later switch replaced this load; its own completion delivers.
        if (current && current->load == load)
            self->Deliver(*current);
    });
}

// Runs for failed loads too: the error is logged and the strings are still refreshed.
void StringDatabaseState::Deliver(TableUse& use)
{
    if (use.Failed() && use.load.OperationException()) {
        // Rethrowing is how the message is read out of the stored exception pointer.
        try {
            std::rethrow_exception(use.load.OperationException());
        } catch (const std::exception& e) {
            Log::Warning(e.what());
        }
    }
    ++delivering_;
    // The count is taken up front, so strings that join during the pass are not visited by it.
    // Slots are read by index because a join may reallocate the vector.
    const std::size_t count = use.users.size();
    for (std::size_t i = 0; i < count; ++i)
        if (LiveString* live = use.users[i])
            live->owner->RefreshLive(false);
    --delivering_;
    Tidy();
}

void StringDatabaseState::OnLocaleChanged(Locale* locale)
{
    // Collected first, since a refresh may add uses to uses_ while the loop runs. The pointers
    // last because nothing is erased while delivering_ is above zero.
    std::vector<TableUse*> uses;
    uses.reserve(uses_.size());
    for (auto& [name, use] : uses_)
        uses.push_back(use.get());
    ++delivering_;
    for (TableUse* use : uses) {
        // With no locale the tables are let go but the uses and their strings remain, so the next
        // selected locale loads them again. The strings are not refreshed here.
        if (!locale) {
            use->load.Release();
            use->load = {};
            use->localeCode.clear();
            use->resolved = nullptr;
            use->resolvedFor = nullptr;
            continue;
        }
        // A use that already has a load for this locale is left alone, for instance one restarted
        // by Use during an earlier delivery of this loop.
        if (use->localeCode != locale->code || !use->load.IsValid())
            StartLoad(*use, locale->code);
    }
    --delivering_;
    Tidy();
}

void StringDatabaseState::RefreshAll()
{
    std::vector<TableUse*> uses;
    for (auto& [name, use] : uses_)
        uses.push_back(use.get());
    ++delivering_;
    for (TableUse* use : uses) {
        const std::size_t count = use->users.size();
        // A string that shows several tables is in the users of each. Refreshing it only from its
        // first membership avoids formatting it once per table.
        for (std::size_t i = 0; i < count; ++i)
            if (LiveString* live = use->users[i]; live && live->memberships.front().use == use)
                live->owner->RefreshLive(true);
    }
    --delivering_;
    Tidy();
}

// Clears only the database's own hold; Tidy then drops the use if nothing else needs it.
void StringDatabaseState::Release(std::string_view name)
{
    if (TableUse* use = Find(name)) {
        use->held = false;
        Tidy();
    }
}

// Closes the holes left during passes and erases uses that are no longer needed. Nested passes
// return here early, so the outermost one does the work.
void StringDatabaseState::Tidy()
{
    if (delivering_ > 0)
        return;
    for (auto it = uses_.begin(); it != uses_.end();) {
        TableUse& use = *it->second;
        if (use.holes > 0) {
            // Closing holes shifts the later slots, so indexes are written back: {A, null, C}
            // becomes {A, C} and C's index goes from 2 to 1.
            std::erase(use.users, nullptr);
            use.holes = 0;
            for (std::size_t i = 0; i < use.users.size(); ++i)
                for (auto& m : use.users[i]->memberships)
                    if (m.use == &use)
                        m.index = i;
        }
        if (!use.Needed()) {
            use.load.Release();
            it = uses_.erase(it);
        } else {
            ++it;
        }
    }
}

// nullopt means the entry is missing, which callers can tell apart from an entry whose text is
// empty.
std::optional<std::string> FormatEntry(
    const StringTable& table, std::string_view key, const SmartFormatContext& context)
{
    const SmartFormat* format = table.GetEntryFormat(key);
    if (!format)
        return std::nullopt;
    return format->Format(context);
}

} // namespace detail

// The state must be owned by a shared_ptr: StartLoad calls weak_from_this, and live strings keep a
// weak reference to it.
LocalizedStringDatabase::LocalizedStringDatabase() : state_(std::make_shared<detail::StringDatabaseState>()) { }

LocalizedStringDatabase::~LocalizedStringDatabase() = default;

AsyncOperationHandle<StringTable> LocalizedStringDatabase::GetTableAsync(std::string_view tableName, Locale* locale)
{
    if (!locale)
        locale = LocalizationSettings::SelectedLocale();
    if (!locale || tableName.empty())
        return detail::FailedTableLoad<StringTable>("string table", tableName, locale ? locale->code : std::string());
    return detail::StringDatabaseState::LoadTable(tableName, locale->code);
}

AsyncOperationHandle<> LocalizedStringDatabase::PreloadTables(std::span<const std::string> tableNames)
{
    std::vector<AsyncOperationHandle<>> loads;
    for (const std::string& name : tableNames) {
        if (name.empty())
            continue;
        // With no locale selected there is no load to wait for, but the hold is still set, so the
        // table is loaded once a locale is chosen.
        detail::TableUse& use = state_->Use(name);
        use.held = true;
        // The combined operation gets a reference of its own, separate from the one the use keeps.
        if (use.load.IsValid())
            loads.push_back(use.load.Acquire());
    }
    return detail::WaitForAll("Preload string tables", std::move(loads));
}

void LocalizedStringDatabase::ReleaseTable(std::string_view tableName) { state_->Release(tableName); }

const StringTable* LocalizedStringDatabase::FindLoadedTable(std::string_view tableName) const
{
    const detail::TableUse* use = state_->Find(tableName);
    Locale* selected = LocalizationSettings::SelectedLocale();
    // A use not yet moved to the new locale may still have the old table, so its locale code is
    // compared too. This lookup never starts a load.
    if (!use || !selected || use->localeCode != selected->code)
        return nullptr;
    return use->Table();
}

bool LocalizedStringDatabase::IsTableInUse(std::string_view tableName) const
{
    const detail::TableUse* use = state_->Find(tableName);
    return use && use->Needed();
}

std::string LocalizedStringDatabase::GetLocalizedString(std::string_view tableName, std::string_view entryKey,
    std::span<const engine::Value> arguments, const IVariableGroup* variables)
{
    Locale* selected = LocalizationSettings::SelectedLocale();
    if (!selected || tableName.empty()) {
        Log::Warning("Localization: cannot resolve '" + std::string(tableName) + "/" + std::string(entryKey)
            + "': " + (selected ? "no table is named." : "no locale is selected."));
        return {};
    }
    detail::TableUse& use = state_->Use(tableName);
    // Set before waiting, because the end of the load runs Deliver and then Tidy, which keeps a
    // use that is held.
    use.held = true;
    if (use.IsLoading())
        use.load.WaitForCompletion();
    const StringTable* table = use.Table();
    if (!table) {
        Log::Warning("Localization: the string table '" + std::string(tableName) + "' for '" + selected->code
            + "' is not available.");
        return {};
    }
    std::vector<std::string> problems;
    SmartFormatContext context;
    context.arguments = arguments;
    context.locals = variables;
    context.culture = selected->code;
    context.problems = &problems;
    std::optional<std::string> text = detail::FormatEntry(*table, entryKey, context);
    if (!text) {
        Log::Warning("Localization: the string table '" + std::string(tableName) + "' for '" + selected->code
            + "' has no entry '" + std::string(entryKey) + "'.");
        return {};
    }
    // Formatting problems are logged but do not discard the text, unlike a missing table or entry.
    for (const std::string& problem : problems)
        Log::Warning("Localization: " + std::string(tableName) + "/" + std::string(entryKey) + ": " + problem);
    return *text;
}

} // namespace engine::localization
