#pragma once
// A reference to one entry of a string table, with the variables and arguments its smart string
// is formatted with. While a handler is connected to StringChanged the string is "live": it keeps
// its table loaded, listens to the variables its text showed and is refreshed by every locale
// switch; with no handler it holds nothing.
//
//   LocalizedString title("UI", "Welcome");
//   title.Add("name", std::make_shared<StringVariable>("Ann"));
//   Connection c = title.StringChanged().Connect([&](const std::string& text) { label = text; });
//   // fires once the table is loaded, and again after each change of reference, variable or locale
//
// As a component field it is a plain record: {"tableReference": "UI", "entryReference": "Welcome",
// "variables": {name: variable record}}; as a nested variable of another string it is the
// polymorphic record "engine.localization.LocalizedString" with the same fields, and shows its
// own text. A copy has the same reference and copies of the variables, and no handlers.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/AsyncOperationHandle.h"
#include "engine/core/Connection.h"
#include "engine/core/Event.h"
#include "engine/core/Value.h"
#include "engine/localization/IVariable.h"
#include "engine/localization/ListenedEvent.h"
#include "engine/localization/TableReference.h"
#include "engine/localization/VariableList.h"

namespace engine::localization {

struct SmartFormatContext;

namespace detail {
struct LiveString;
class StringDatabaseState;
} // namespace detail

class LocalizedString : public IVariable, public IVariableGroup, public IVariableValueChanged {
public:
    // StringChanged's event: connecting or adding a handler makes the string live (and delivers
    // the current text once the table is available); removing the last handler ends that.
    using StringChangedEvent = ListenedEvent<const std::string&>;

    LocalizedString();
    LocalizedString(std::string table, std::string entry);
    LocalizedString(const LocalizedString& other);
    LocalizedString(LocalizedString&& other) noexcept;
    // Takes the other's reference, variables and arguments; keeps this string's handlers and
    // refreshes them.
    LocalizedString& operator=(const LocalizedString& other);
    LocalizedString& operator=(LocalizedString&& other) noexcept;
    ~LocalizedString() override;

    const localization::TableReference& TableReference() const { return table_; }
    const localization::TableEntryReference& TableEntryReference() const { return entry_; }
    // Both at once, then one refresh while live.
    void SetReference(std::string table, std::string entry);
    void SetTableEntryReference(std::string entry);
    void SetTableReference(std::string table);
    // No table or no entry.
    bool IsEmpty() const { return table_.IsEmpty() || entry_.IsEmpty(); }

    // Local variables, by name (the names smart strings use, e.g. "{count}"). Adding or removing
    // one refreshes a live string.
    IVariable* TryGetVariable(std::string_view name) const override;
    void Add(std::string name, std::shared_ptr<IVariable> variable);
    bool Remove(std::string_view name);
    const VariableList& Variables() const { return variables_; }

    // Positional arguments for "{0}", "{1}"; a live string shows a change at RefreshString.
    std::vector<engine::Value> Arguments;

    // The text in the selected locale now: "" with a warning when the reference is empty, the
    // table is missing or not loaded yet, or the entry is missing.
    std::string GetLocalizedString() const;
    // The text once the table is loaded (a failed operation when it does not load). Release the
    // handle when done.
    content::AsyncOperationHandle<std::string> GetLocalizedStringAsync() const;

    StringChangedEvent& StringChanged() { return changed_; }
    // Formats again and raises StringChanged (live strings only; a string whose table is still
    // loading delivers when it arrives).
    void RefreshString();
    // True while a handler is connected.
    bool IsLive() const { return live_ != nullptr; }

    // As a nested variable: its text in the selected locale.
    engine::Value GetSourceValue(std::string_view selector) const override;
    // Its text as a nested variable of another string being formatted with `outer` (its own
    // arguments and variables; what it reads is noted in the outer lists).
    std::string FormatNested(const SmartFormatContext& outer) const;
    // Raised when the reference or the set of local variables changes, so a string that shows
    // this one as a nested variable refreshes.
    Event<IVariable&>& ValueChanged() override { return valueChanged_; }

    static void RegisterFields(RecordFields<LocalizedString>& t);

private:
    friend struct detail::LiveString;
    friend class detail::StringDatabaseState;
    friend struct engine::detail::FieldTraits<LocalizedString>;

    void AssignFrom(const localization::TableReference& table, const localization::TableEntryReference& entry,
        VariableList variables, std::vector<engine::Value> arguments);
    void OnHandlersChanged(const StringChangedEvent::DelegateType* added);
    // Reference, variables or arguments changed: tell outer strings, refresh while live.
    void OnChanged();
    // Formats and delivers while live; `rewatch` listens anew to what the text shows even when
    // it is the same list (a variable may have been replaced at the same address).
    void RefreshLive(bool rewatch);
    void RefreshOnce(bool rewatch);
    // Logs each distinct problem once per string.
    void Warn(const std::string& problem) const;

    localization::TableReference table_;
    localization::TableEntryReference entry_;
    VariableList variables_;
    StringChangedEvent changed_ {[this](const StringChangedEvent::DelegateType* added) { OnHandlersChanged(added); }};
    Event<IVariable&> valueChanged_;
    std::shared_ptr<detail::LiveString> live_;
    mutable std::string lastWarning_;
};

} // namespace engine::localization

namespace engine::detail {

// A component field holding a localized string: its plain record form.
template<> struct FieldTraits<localization::LocalizedString> {
    static constexpr FieldKind kind = FieldKind::Record;
    static std::string RefType() { return {}; }
    static const std::vector<RecordField>& Fields();
    static nlohmann::ordered_json Write(const localization::LocalizedString& v, const RefWriter& w);
    static void Read(localization::LocalizedString& v, const nlohmann::ordered_json& j, const RefReader& r);
    static void Copy(
        const localization::LocalizedString& from, localization::LocalizedString& to, const RefMapper& map);
};

} // namespace engine::detail
