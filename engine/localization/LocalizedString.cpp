/*
 * Turns a table and entry name, with variables and arguments, into the text of the selected
 * locale. The text can be read at once from a loaded table, through an operation that waits for
 * the table, or by handlers on a live string. For a live string, a change to the reference or to a
 * variable it used reaches RefreshLive, which runs RefreshOnce until no further refresh is asked
 * for. Formatting reports the variables, groups and tables it used, and these decide what the
 * string listens to next.
 */
#include "engine/localization/LocalizedString.h"

#include <algorithm>

#include "engine/content/Content.h"
#include "engine/core/Log.h"
#include "engine/localization/LocalizationRecords.h"
#include "engine/localization/LocalizationSettings.h"
#include "engine/localization/LocalizedStringDatabase.h"
#include "engine/localization/SmartFormat.h"
#include "engine/localization/StringDatabaseState.h"
#include "engine/localization/VariablesGroupAsset.h"

namespace engine::localization {
namespace {

using content::AsyncOperationHandle;

// Variables of a list seen as a group (for a snapshot that no longer has its string).
class ListGroup final : public IVariableGroup {
public:
    explicit ListGroup(const VariableList& list) : list_(&list) { }
    IVariable* TryGetVariable(std::string_view name) const override { return list_->Find(name); }

private:
    const VariableList* list_;
};

std::string CultureOf(const Locale* locale) { return locale ? locale->code : std::string("en"); }

// Keeps the order of first use, which the table list depends on: its first name is the string's
// own table.
template<class T> void AppendOnce(std::vector<T>& list, T item)
{
    if (std::find(list.begin(), list.end(), item) == list.end())
        list.push_back(std::move(item));
}

// Waits for the table, then formats a snapshot of the string (its reference, a shallow copy of
// its variables and its arguments).
class LocalizedStringOperation final : public content::AsyncOperationBase {
public:
    LocalizedStringOperation(
        std::string table, std::string entry, VariableList variables, std::vector<engine::Value> arguments)
        : table_(std::move(table)),
          entry_(std::move(entry)),
          variables_(std::move(variables)),
          arguments_(std::move(arguments))
    {
    }
    std::string DebugName() const override { return "Localized string " + table_ + "/" + entry_; }

protected:
    void Execute() override
    {
        // Locale and culture are fixed here, so a switch while the table loads cannot mix one
        // locale's text with another's culture.
        Locale* selected = LocalizationSettings::SelectedLocale();
        culture_ = CultureOf(selected);
        load_ = LocalizationSettings::StringDatabase().GetTableAsync(table_, selected);
        std::weak_ptr<AsyncOperationBase> weak = shared_from_this();
        load_.Completed([weak](AsyncOperationHandle<StringTable>) {
            if (auto self = std::static_pointer_cast<LocalizedStringOperation>(weak.lock()))
                self->Finish();
        });
    }
    void InvokeWaitForCompletion() override { load_.WaitForCompletion(); }
    void Destroy() override { load_.Release(); }

private:
    void Finish()
    {
        Ref<StringTable> table = load_.Result();
        if (load_.Status() != content::AsyncOperationStatus::Succeeded || !table) {
            std::exception_ptr error = load_.OperationException();
            load_.Release();
            CompleteWithError(error);
            return;
        }
        ListGroup locals(variables_);
        std::vector<std::string> problems;
        SmartFormatContext context;
        context.arguments = arguments_;
        context.locals = &locals;
        context.culture = culture_;
        context.problems = &problems;
        std::optional<std::string> text = detail::FormatEntry(*table, entry_, context);
        load_.Release();
        if (!text) {
            CompleteWithError(std::make_exception_ptr(std::runtime_error("Localization: the string table '" + table_
                + "' for '" + culture_ + "' has no entry '" + entry_ + "'.")));
            return;
        }
        for (const std::string& problem : problems)
            Log::Warning("Localization: " + table_ + "/" + entry_ + ": " + problem);
        Complete(std::any(std::move(*text)), true, nullptr);
    }

    std::string table_;
    std::string entry_;
    VariableList variables_;
    std::vector<engine::Value> arguments_;
    std::string culture_;
    AsyncOperationHandle<StringTable> load_;
};

} // namespace

LocalizedString::LocalizedString() = default;

LocalizedString::LocalizedString(std::string table, std::string entry)
    : table_ {std::move(table)}, entry_ {std::move(entry)}
{
}

// Variables are cloned, so that changing one in the copy does not show in the original. Handlers
// and live state stay behind: the copy is not live until someone connects to it.
LocalizedString::LocalizedString(const LocalizedString& other)
    : IVariable(),
      IVariableGroup(),
      IVariableValueChanged(),
      Arguments(other.Arguments),
      table_(other.table_),
      entry_(other.entry_),
      variables_(other.variables_.Clone())
{
}

LocalizedString::LocalizedString(LocalizedString&& other) noexcept
    : IVariable(),
      IVariableGroup(),
      IVariableValueChanged(),
      Arguments(std::move(other.Arguments)),
      table_(std::move(other.table_)),
      entry_(std::move(other.entry_)),
      variables_(std::move(other.variables_))
{
}

LocalizedString& LocalizedString::operator=(const LocalizedString& other)
{
    if (this != &other)
        AssignFrom(other.table_, other.entry_, other.variables_.Clone(), other.Arguments);
    return *this;
}

LocalizedString& LocalizedString::operator=(LocalizedString&& other) noexcept
{
    if (this != &other)
        AssignFrom(other.table_, other.entry_, std::move(other.variables_), std::move(other.Arguments));
    return *this;
}

LocalizedString::~LocalizedString()
{
    // A refresh in progress may still hold the live state; it must not reach this string again.
    if (live_)
        live_->owner = nullptr;
}

// Common end of assigning, reading and copying. Variables and arguments come by value, so they are
// complete before a member changes. Handlers stay connected and get the new text from a single
// OnChanged instead of one per field.
void LocalizedString::AssignFrom(const localization::TableReference& table,
    const localization::TableEntryReference& entry, VariableList variables, std::vector<engine::Value> arguments)
{
    table_ = table;
    entry_ = entry;
    variables_ = std::move(variables);
    Arguments = std::move(arguments);
    OnChanged();
}

void LocalizedString::SetReference(std::string table, std::string entry)
{
    table_.name = std::move(table);
    entry_.key = std::move(entry);
    OnChanged();
}

void LocalizedString::SetTableEntryReference(std::string entry)
{
    entry_.key = std::move(entry);
    OnChanged();
}

void LocalizedString::SetTableReference(std::string table)
{
    table_.name = std::move(table);
    OnChanged();
}

IVariable* LocalizedString::TryGetVariable(std::string_view name) const { return variables_.Find(name); }

void LocalizedString::Add(std::string name, std::shared_ptr<IVariable> variable)
{
    if (!variable) {
        Log::Warning("Localization: a null variable '" + name + "' is not added to " + table_.name + "/" + entry_.key);
        return;
    }
    variables_.Add(std::move(name), std::move(variable));
    OnChanged();
}

bool LocalizedString::Remove(std::string_view name)
{
    if (!variables_.Remove(name))
        return false;
    OnChanged();
    return true;
}

// The cached entry lookup belongs to the old reference and is dropped before a refresh can use it.
// Strings that nest this one hear of the change through valueChanged_, its own handlers through
// RefreshLive, with rewatch set because the variables may now be other objects, even under the
// same names.
void LocalizedString::OnChanged()
{
    if (live_) {
        live_->referenceChanged = true;
        live_->found = {};
        live_->entryIndex = StringTable::kNoIndex;
    }
    valueChanged_.Invoke(*this);
    RefreshLive(true);
}

void LocalizedString::Warn(const std::string& problem) const
{
    // Only the last message is remembered: a string read every frame logs a lasting problem once,
    // while the problems A, B, A in turn are logged three times.
    if (problem == lastWarning_)
        return;
    lastWarning_ = problem;
    Log::Warning("Localization: " + table_.name + "/" + entry_.key + ": " + problem);
}

// Does not wait for a load: it formats from a table that is already there and otherwise logs why
// and returns an empty text. An empty result alone therefore does not tell a failure from an empty
// entry.
std::string LocalizedString::GetLocalizedString() const
{
    if (IsEmpty()) {
        Warn("the reference names no " + std::string(table_.IsEmpty() ? "table" : "entry") + ".");
        return {};
    }
    Locale* selected = LocalizationSettings::SelectedLocale();
    const StringTable* table = LocalizationSettings::StringDatabase().FindLoadedTable(table_.name);
    if (!table) {
        Warn(selected ? "the table is not loaded for '" + selected->code + "'." : "no locale is selected.");
        return {};
    }
    std::vector<std::string> problems;
    SmartFormatContext context;
    const std::string culture = CultureOf(selected);
    context.arguments = Arguments;
    context.locals = this;
    context.culture = culture;
    context.problems = &problems;
    std::optional<std::string> text = detail::FormatEntry(*table, entry_.key, context);
    if (!text) {
        Warn("the table has no such entry in '" + culture + "'.");
        return {};
    }
    // Only the first problem goes out: Warn remembers a single message, so logging two in turn
    // would repeat both on every call.
    if (!problems.empty())
        Warn(problems.front());
    return *text;
}

AsyncOperationHandle<std::string> LocalizedString::GetLocalizedStringAsync() const
{
    return content::Content::GetResourceManager()
        .StartOperation(std::make_shared<LocalizedStringOperation>(table_.name, entry_.key, variables_, Arguments))
        .Convert<std::string>();
}

std::string LocalizedString::FormatNested(const SmartFormatContext& outer) const
{
    if (IsEmpty())
        return {};
    // Noted before the lookup, so that an outer live string also joins a table that is not loaded
    // yet and is refreshed when it arrives.
    if (outer.usedTables)
        AppendOnce(*outer.usedTables, table_.name);
    const StringTable* table = LocalizationSettings::StringDatabase().FindLoadedTable(table_.name);
    if (!table)
        return {};
    // Culture and the collecting lists carry over from the outer string, so that it watches what
    // this one used. Arguments and locals are this string's own, so {0} means its first argument
    // and not the outer one's. With an outer depth of 0 this string formats at depth 1.
    SmartFormatContext context = outer;
    context.arguments = Arguments;
    context.locals = this;
    context.current = nullptr;
    context.depth = outer.depth + 1;
    std::optional<std::string> text = detail::FormatEntry(*table, entry_.key, context);
    if (!text && outer.problems)
        outer.problems->push_back("the nested string " + table_.name + "/" + entry_.key + " has no entry");
    return text.value_or(std::string());
}

engine::Value LocalizedString::GetSourceValue(std::string_view) const { return engine::Value(GetLocalizedString()); }

void LocalizedString::OnHandlersChanged(const StringChangedEvent::DelegateType* added)
{
    if (changed_.Count() == 0) {
        if (live_) {
            live_->owner = nullptr;
            live_.reset();
        }
        return;
    }
    if (!live_) {
        live_ = std::make_shared<detail::LiveString>(*this, LocalizationSettings::StringDatabase().WeakState());
        // This first refresh already delivers to the new handler if the table is there, hence the
        // return; falling through would call it twice.
        RefreshLive(true);
        return;
    }
    if (added && live_->hasCurrent) {
        // A copy, because the handler may change this string or end its live state while it still
        // reads the text.
        const std::string text = live_->current;
        (*added)(text);
    }
}

void LocalizedString::RefreshString() { RefreshLive(false); }

// Refreshes do not nest. A call from a handler only leaves a request and the loop runs again: a
// handler that calls SetEntry during the first pass sets again and againRewatch, and the second
// pass delivers the new entry. Requests add up, so a rewatch is not lost to a later request
// without one. owner is tested before live_, since live_ is gone with the string when a handler
// has destroyed it.
void LocalizedString::RefreshLive(bool rewatch)
{
    if (!live_)
        return;
    if (live_->refreshing) {
        live_->again = true;
        live_->againRewatch = live_->againRewatch || rewatch;
        return;
    }
    std::shared_ptr<detail::LiveString> keep = live_;
    keep->refreshing = true;
    bool watch = rewatch;
    do {
        keep->again = false;
        keep->againRewatch = false;
        RefreshOnce(watch);
        // A handler may have destroyed this string or ended its live state.
        if (!keep->owner || live_ != keep)
            break;
        watch = keep->againRewatch;
    } while (keep->again);
    keep->refreshing = false;
}

void LocalizedString::RefreshOnce(bool rewatch)
{
    detail::LiveString& live = *live_;
    std::vector<std::string>& tables = live.tablesScratch;
    tables.clear();
    // Leaves all tables and watches and raises nothing: connected handlers keep the last text they
    // got, and a new handler is given none.
    if (IsEmpty()) {
        live.SyncTables(tables);
        live.connections.clear();
        live.watched.clear();
        live.watchedGroups.clear();
        live.hasCurrent = false;
        return;
    }
    // The own table goes first, as front() below relies on it. Moving from "UI" to "Menu" with
    // "Items" nested joins Menu and Items and leaves UI.
    if (live.referenceChanged || live.memberships.empty()) {
        live.referenceChanged = false;
        // The nested strings' tables stay joined until the new text shows which it still needs.
        tables.push_back(table_.name);
        for (std::size_t i = 1; i < live.memberships.size(); ++i)
            AppendOnce(tables, live.memberships[i].use->name);
        live.SyncTables(tables);
        tables.clear();
    }
    const detail::TableUse* use = live.memberships.front().use;
    // Nothing to show before a locale is selected or while the table loads; its arrival refreshes.
    if (!use->load.IsValid() || use->IsLoading())
        return;

    const StringTable* table = use->Table();
    const StringTable::Entry* entry = table ? live.FindEntry(*table, entry_.key) : nullptr;
    // A plain text where the last one read no variable: nothing to format, nothing to listen to
    // anew. Most texts take this way through a locale switch.
    if (entry && entry->plain && !rewatch && live.hasCurrent && live.watched.empty() && live.watchedGroups.empty()
        && live.memberships.size() == 1) {
        live.current.assign(entry->text);
        changed_.Invoke(live.current);
        return;
    }

    // The scratch lists keep their capacity from refresh to refresh: a locale switch allocates
    // nothing for a text whose variables stay the same.
    std::vector<IVariable*>& used = live.usedScratch;
    std::vector<VariablesGroupAsset*>& groups = live.groupsScratch;
    std::vector<std::string>& problems = live.problemsScratch;
    used.clear();
    groups.clear();
    problems.clear();
    tables.push_back(table_.name);
    // Formats straight into current. A missing table or entry leaves the text empty, and the empty
    // text is still delivered below, so no handler goes on showing the old one.
    std::string& text = live.current;
    text.clear();
    // Taken from the table in use and not from the selected locale, so text and culture belong
    // together.
    const std::string& culture = use->localeCode;
    if (table) {
        if (entry) {
            const SmartFormat* format = &entry->Format();
            if (format->IsLiteral()) {
                text.assign(format->Literal());
                for (const std::string& problem : format->ParseProblems())
                    problems.push_back(problem + " in \"" + format->Source() + "\"");
            } else {
                SmartFormatContext context;
                context.arguments = Arguments;
                context.locals = this;
                context.culture = culture;
                context.usedVariables = &used;
                context.usedGroups = &groups;
                context.usedTables = &tables;
                context.problems = &problems;
                format->FormatTo(text, context);
            }
        } else {
            problems.insert(problems.begin(), "the table has no such entry in '" + culture + "'.");
        }
    } else {
        problems.push_back("the table is not available for '" + culture + "'.");
    }
    // With only the own table before and after there is nothing to change. If tables holds Menu
    // while the memberships are Menu and Items, the new text no longer nests a string from Items,
    // and that table is left here.
    if (tables.size() > 1 || live.memberships.size() > 1)
        live.SyncTables(tables);

    // Connections are renewed only when the objects used differ from last time or a rewatch is
    // asked for. Swapping leaves the former lists as scratch space, which the next refresh clears.
    if (rewatch || used != live.watched || groups != live.watchedGroups) {
        live.connections.clear();
        live.watched.swap(used);
        live.watchedGroups.swap(groups);
        detail::LiveString* self = &live;
        // A text such as "{n} of {n}" may report n twice; one connection for each variable keeps a
        // single change from refreshing twice.
        std::vector<IVariable*> distinct;
        for (IVariable* variable : live.watched)
            AppendOnce(distinct, variable);
        for (IVariable* variable : distinct)
            if (auto* changing = dynamic_cast<IVariableValueChanged*>(variable))
                live.connections.push_back(changing->ValueChanged().Connect([self](IVariable&) {
                    if (self->owner)
                        self->owner->RefreshLive(false);
                }));
        std::vector<VariablesGroupAsset*> distinctGroups;
        for (VariablesGroupAsset* group : live.watchedGroups)
            AppendOnce(distinctGroups, group);
        // A changed group may offer other objects under the same names, so it asks for a rewatch,
        // unlike a changed value.
        for (VariablesGroupAsset* group : distinctGroups)
            live.connections.push_back(group->Changed().Connect([self] {
                if (self->owner)
                    self->owner->RefreshLive(true);
            }));
    }
    if (!problems.empty())
        Warn(problems.front());

    // Set before delivery, so that a handler connected by another handler is given the text.
    // Delivery comes last because a handler may destroy this string.
    live.hasCurrent = true;
    // A refresh that a handler asks for waits until this one is done, so the text stays as it is
    // while the handlers read it.
    changed_.Invoke(live.current);
}

void LocalizedString::RegisterFields(RecordFields<LocalizedString>& t)
{
    t.Field("tableReference", &LocalizedString::table_)
        .Field("entryReference", &LocalizedString::entry_)
        .Field("variables", &LocalizedString::variables_);
}

} // namespace engine::localization

namespace engine::detail {

const std::vector<RecordField>& FieldTraits<localization::LocalizedString>::Fields()
{
    static const std::vector<RecordField> fields = RecordRegistry::FieldsOf<localization::LocalizedString>();
    return fields;
}

nlohmann::ordered_json FieldTraits<localization::LocalizedString>::Write(
    const localization::LocalizedString& v, const RefWriter& w)
{
    return WriteRecordFields(Fields(), &v, w);
}

void FieldTraits<localization::LocalizedString>::Read(
    localization::LocalizedString& v, const nlohmann::ordered_json& j, const RefReader& r)
{
    // Null resets the whole string, arguments included. An object is read into a temporary first,
    // so a read that throws leaves v as it was; v keeps its own arguments, which are not a field
    // of the record.
    if (j.is_null()) {
        v.AssignFrom({}, {}, {}, {});
        return;
    }
    if (!j.is_object())
        ThrowFieldError(std::string("expected a localized string (an object), got ") + j.type_name());
    localization::LocalizedString read;
    ReadRecordFields(Fields(), &read, j, r);
    v.AssignFrom(read.table_, read.entry_, std::move(read.variables_), std::move(v.Arguments));
}

void FieldTraits<localization::LocalizedString>::Copy(
    const localization::LocalizedString& from, localization::LocalizedString& to, const RefMapper& map)
{
    // Unlike plain assignment, the variables are cloned with map. Arguments are passed along by
    // hand, as a copy by record fields would leave them out.
    to.AssignFrom(from.table_, from.entry_, from.variables_.Clone(map), from.Arguments);
}

} // namespace engine::detail

GC_REGISTER_RECORD(engine::localization::LocalizedString)
