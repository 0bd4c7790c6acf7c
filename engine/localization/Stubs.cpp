// Temporary: the published API links while the implementation lands.
#include <stdexcept>

#include "engine/localization/AssetTable.h"
#include "engine/localization/CultureFormat.h"
#include "engine/localization/LocalizationSettings.h"
#include "engine/localization/LocalizeStringEvent.h"
#include "engine/localization/LocalizedAsset.h"
#include "engine/localization/LocalizedAssetDatabase.h"
#include "engine/localization/LocalizedString.h"
#include "engine/localization/LocalizedStringDatabase.h"
#include "engine/localization/SmartFormat.h"
#include "engine/localization/StringTable.h"
#include "engine/localization/VariablesGroupAsset.h"
#include "engine/localization/Variables.h"

// The caller's semicolon completes the statement. Since a throw leaves the function, a body of
// just this macro compiles without a return value, even where a reference or a handle is declared.
// The message is the same everywhere, so it does not tell which function was called.
#define GC_TODO throw std::logic_error("engine/localization: not implemented yet")

namespace engine::localization {
namespace detail {
// Empty bodies make these types complete, which smart pointers such as std::unique_ptr require
// where they destroy their object. Including StringDatabaseState.h here would define LiveString
// and StringDatabaseState a second time and not compile.
struct LiveString { };
struct LiveAsset { };
class StringDatabaseState { };
class AssetDatabaseState { };
}

// A lookup throws rather than returning null, so callers cannot mistake it for a name that was not
// found.
IVariable* VariableList::Find(std::string_view) const { GC_TODO; }
bool VariableList::Add(std::string, std::shared_ptr<IVariable>) { GC_TODO; }
bool VariableList::Remove(std::string_view) { GC_TODO; }
VariableList VariableList::Clone(const RefMapper&) const { GC_TODO; }

// Returns normally and registers nothing, unlike the functions that throw, so a pass that collects
// fields can run through these types.
void StringVariable::RegisterFields(RecordFields<StringVariable>&) { }
void IntVariable::RegisterFields(RecordFields<IntVariable>&) { }
void FloatVariable::RegisterFields(RecordFields<FloatVariable>&) { }
void BoolVariable::RegisterFields(RecordFields<BoolVariable>&) { }
// A throwing constructor leaves no object behind, so this one does not yield a group to call the
// members below on.
NestedVariablesGroup::NestedVariablesGroup(Ref<VariablesGroupAsset>) { GC_TODO; }
void NestedVariablesGroup::SetGroup(Ref<VariablesGroupAsset>) { GC_TODO; }
IVariable* NestedVariablesGroup::TryGetVariable(std::string_view) const { GC_TODO; }
engine::Value NestedVariablesGroup::GetSourceValue(std::string_view) const { GC_TODO; }
void NestedVariablesGroup::RegisterFields(RecordFields<NestedVariablesGroup>&) { }

void VariablesGroupAsset::Add(std::string, std::shared_ptr<IVariable>) { GC_TODO; }
bool VariablesGroupAsset::Remove(std::string_view) { GC_TODO; }
IVariable* VariablesGroupAsset::TryGetVariable(std::string_view) const { GC_TODO; }
std::vector<std::string> VariablesGroupAsset::Names() const { GC_TODO; }
// The JSON conversions are free functions in the namespace of the type, where argument-dependent
// lookup finds them.
void to_json(engine::json::Json&, const VariablesGroupAsset&) { GC_TODO; }
void from_json(const engine::json::Json&, VariablesGroupAsset&) { GC_TODO; }

// Default construction and destruction work, so a LocalizedString can be a member of another
// object; the constructor that takes two strings throws.
LocalizedString::LocalizedString() = default;
LocalizedString::LocalizedString(std::string, std::string) { GC_TODO; }
// A hand-written copy constructor default-constructs its bases unless told otherwise. Naming them
// spells that out and avoids the warning some compilers give for it.
LocalizedString::LocalizedString(const LocalizedString&) : IVariable(), IVariableGroup(), IVariableValueChanged() { GC_TODO; }
// An exception leaving a noexcept function calls std::terminate, so the body is empty instead of
// throwing. The new object starts out in its default state and the source is not touched.
LocalizedString::LocalizedString(LocalizedString&&) noexcept : IVariable(), IVariableGroup(), IVariableValueChanged() { }
LocalizedString& LocalizedString::operator=(const LocalizedString&) { GC_TODO; }
// Empty for the same reason as the move constructor; both operands stay as they were.
LocalizedString& LocalizedString::operator=(LocalizedString&&) noexcept { return *this; }
LocalizedString::~LocalizedString() = default;
void LocalizedString::SetReference(std::string, std::string) { GC_TODO; }
void LocalizedString::SetTableEntryReference(std::string) { GC_TODO; }
void LocalizedString::SetTableReference(std::string) { GC_TODO; }
IVariable* LocalizedString::TryGetVariable(std::string_view) const { GC_TODO; }
void LocalizedString::Add(std::string, std::shared_ptr<IVariable>) { GC_TODO; }
bool LocalizedString::Remove(std::string_view) { GC_TODO; }
std::string LocalizedString::GetLocalizedString() const { GC_TODO; }
// The exception comes from the call itself, not through the returned handle, so code that only
// checks the handle for failure does not catch it.
content::AsyncOperationHandle<std::string> LocalizedString::GetLocalizedStringAsync() const { GC_TODO; }
void LocalizedString::RefreshString() { GC_TODO; }
engine::Value LocalizedString::GetSourceValue(std::string_view) const { GC_TODO; }
std::string LocalizedString::FormatNested(const SmartFormatContext&) const { GC_TODO; }
void LocalizedString::RegisterFields(RecordFields<LocalizedString>&) { }
void LocalizedString::OnHandlersChanged() { }

// A linked program may contain only one definition of each of these functions, so this body and
// one in another source file exclude each other.
std::string StringTable::TableAddress(std::string_view, std::string_view) { GC_TODO; }
StringTable::StringTable(std::string, std::string) { GC_TODO; }
const std::string* StringTable::GetEntry(std::string_view) const { GC_TODO; }
// The header uses nullptr for a missing key; the exception here is a different outcome, which a
// null check does not cover.
const SmartFormat* StringTable::GetEntryFormat(std::string_view) const { GC_TODO; }
void StringTable::AddEntry(std::string, std::string) { GC_TODO; }
bool StringTable::RemoveEntry(std::string_view) { GC_TODO; }
std::vector<std::string> StringTable::Keys() const { GC_TODO; }
void to_json(engine::json::Json&, const StringTable&) { GC_TODO; }
void from_json(const engine::json::Json&, StringTable&) { GC_TODO; }

std::string AssetTable::TableAddress(std::string_view, std::string_view) { GC_TODO; }
AssetTable::AssetTable(std::string, std::string) { GC_TODO; }
const std::string* AssetTable::GetEntry(std::string_view) const { GC_TODO; }
void AssetTable::AddEntry(std::string, std::string) { GC_TODO; }
std::vector<std::string> AssetTable::Keys() const { GC_TODO; }
void to_json(engine::json::Json&, const AssetTable&) { GC_TODO; }
void from_json(const engine::json::Json&, AssetTable&) { GC_TODO; }

// The database object itself can be created and destroyed. The destructor is defaulted here, after
// StringDatabaseState has been completed above.
LocalizedStringDatabase::LocalizedStringDatabase() = default;
LocalizedStringDatabase::~LocalizedStringDatabase() = default;
content::AsyncOperationHandle<StringTable> LocalizedStringDatabase::GetTableAsync(std::string_view, Locale*) { GC_TODO; }
content::AsyncOperationHandle<> LocalizedStringDatabase::PreloadTables(std::span<const std::string>) { GC_TODO; }
void LocalizedStringDatabase::ReleaseTable(std::string_view) { GC_TODO; }
const StringTable* LocalizedStringDatabase::FindLoadedTable(std::string_view) const { GC_TODO; }
bool LocalizedStringDatabase::IsTableInUse(std::string_view) const { GC_TODO; }
std::string LocalizedStringDatabase::GetLocalizedString(
    std::string_view, std::string_view, std::span<const engine::Value>, const IVariableGroup*) { GC_TODO; }

LocalizedAssetDatabase::LocalizedAssetDatabase() = default;
LocalizedAssetDatabase::~LocalizedAssetDatabase() = default;
content::AsyncOperationHandle<AssetTable> LocalizedAssetDatabase::GetTableAsync(std::string_view, Locale*) { GC_TODO; }
content::AsyncOperationHandle<> LocalizedAssetDatabase::PreloadTables(std::span<const std::string>) { GC_TODO; }
void LocalizedAssetDatabase::ReleaseTable(std::string_view) { GC_TODO; }
content::AsyncOperationHandle<> LocalizedAssetDatabase::GetLocalizedAssetAsync(
    std::string_view, std::string_view, const content::ResourceType&, Locale*) { GC_TODO; }

// These accessors return references, so there is no null to hand back; the exception leaves before
// a caller can bind anything.
LocalizedStringDatabase& LocalizationSettings::StringDatabase() { GC_TODO; }
LocalizedAssetDatabase& LocalizationSettings::AssetDatabase() { GC_TODO; }
void LocalizationSettings::AddGlobalVariablesGroup(std::string, Ref<VariablesGroupAsset>) { GC_TODO; }
bool LocalizationSettings::RemoveGlobalVariablesGroup(std::string_view) { GC_TODO; }
VariablesGroupAsset* LocalizationSettings::GlobalVariablesGroup(std::string_view) { GC_TODO; }
Event<>& LocalizationSettings::GlobalVariablesGroupsChanged() { GC_TODO; }

LocalizedAssetReference::LocalizedAssetReference(std::string, std::string) { GC_TODO; }
LocalizedAssetReference::LocalizedAssetReference(const LocalizedAssetReference&) { GC_TODO; }
LocalizedAssetReference& LocalizedAssetReference::operator=(const LocalizedAssetReference&) { GC_TODO; }
// Destructors are noexcept by default, so a throwing body would end the program; this one only
// destroys the members.
LocalizedAssetReference::~LocalizedAssetReference() = default;
void LocalizedAssetReference::SetReference(std::string, std::string) { GC_TODO; }
void LocalizedAssetReference::SetTableReference(std::string) { GC_TODO; }
void LocalizedAssetReference::SetTableEntryReference(std::string) { GC_TODO; }
content::AsyncOperationHandle<> LocalizedAssetReference::LoadAssetAsync(const content::ResourceType&) const { GC_TODO; }
void LocalizedAssetReference::OnHandlersChanged() { }

// The parameter is taken by value. Passing an existing LocalizedString runs the copy constructor,
// which throws before this body is entered, while a moved one gets here first.
void LocalizeStringEvent::SetStringReference(LocalizedString) { GC_TODO; }
bool LocalizeStringEvent::HasStringReference() const { GC_TODO; }
void LocalizeStringEvent::SetEntry(std::string) { GC_TODO; }
void LocalizeStringEvent::RefreshString() { GC_TODO; }
void LocalizeStringEvent::RegisterFields(FieldTable<LocalizeStringEvent>&) { }
// Enabling and disabling return quietly, so an object carrying this component can be switched on
// and off without an exception.
void LocalizeStringEvent::OnEnable() { }
void LocalizeStringEvent::OnDisable() { }
void LocalizeStringEvent::UpdateString(const std::string&) { GC_TODO; }
void LocalizeStringEvent::RegisterChangeHandler() { GC_TODO; }
void LocalizeStringEvent::ClearChangeHandler() { GC_TODO; }

std::string CultureFormat::ResolveCulture(std::string_view) { GC_TODO; }
bool CultureFormat::IsKnownCulture(std::string_view) { GC_TODO; }
std::string CultureFormat::MonthName(std::string_view, int, bool) { GC_TODO; }
std::string CultureFormat::DayName(std::string_view, int, bool) { GC_TODO; }
std::string CultureFormat::AmDesignator(std::string_view) { GC_TODO; }
std::string CultureFormat::PmDesignator(std::string_view) { GC_TODO; }
std::string CultureFormat::DefaultTimeZone() { GC_TODO; }
void CultureFormat::SetTimeZoneOverride(std::string) { GC_TODO; }
bool CultureFormat::IsKnownTimeZone(std::string_view) { GC_TODO; }
std::string CultureFormat::FormatUnixSeconds(std::int64_t, std::string_view, std::string_view, std::string_view) { GC_TODO; }
// An empty optional means that the format does not fit the value, and SmartFormat::FormatTo
// reports that as a problem. An exception passes through that check instead.
std::optional<std::string> CultureFormat::FormatNumber(const engine::Value&, std::string_view, std::string_view) { GC_TODO; }

// Must stand before the destructor below: destroying a std::vector<Segment> needs the complete
// type, and an empty struct is enough for that.
struct SmartFormat::Segment { };
SmartFormat::~SmartFormat() = default;
std::shared_ptr<const SmartFormat> SmartFormat::Parse(std::string_view) { GC_TODO; }
std::string SmartFormat::Format(std::string_view, const SmartFormatContext&) { GC_TODO; }
std::string SmartFormat::Format(const SmartFormatContext&) const { GC_TODO; }
void SmartFormat::FormatTo(std::string&, const SmartFormatContext&) const { GC_TODO; }

} // namespace engine::localization

namespace engine::detail {
// These are members of explicit specializations of FieldTraits, so they are defined without
// `template <>`. They sit in engine::detail, since a member has to be defined in a namespace that
// encloses its class.
nlohmann::ordered_json FieldTraits<localization::VariableList>::Write(const localization::VariableList&, const RefWriter&) { GC_TODO; }
void FieldTraits<localization::VariableList>::Read(localization::VariableList&, const nlohmann::ordered_json&, const RefReader&) { GC_TODO; }
// Returns a reference to a list, so a caller gets an exception here and not an empty list that
// would read as a type without fields.
const std::vector<RecordField>& FieldTraits<localization::LocalizedString>::Fields() { GC_TODO; }
nlohmann::ordered_json FieldTraits<localization::LocalizedString>::Write(const localization::LocalizedString&, const RefWriter&) { GC_TODO; }
void FieldTraits<localization::LocalizedString>::Read(localization::LocalizedString&, const nlohmann::ordered_json&, const RefReader&) { GC_TODO; }
void FieldTraits<localization::LocalizedString>::Copy(const localization::LocalizedString&, localization::LocalizedString&, const RefMapper&) { GC_TODO; }
}
