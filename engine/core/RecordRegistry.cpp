/*
 * Keeps one process-wide, mutex-guarded list of polymorphic record types and turns records into
 * JSON, back again, or into copies. Writing and cloning find the type by the object's dynamic C++
 * type; reading finds it by the stored name and makes a default object to fill. All three then
 * walk the type's field table, whose callbacks do the work for each member.
 */
#include "engine/core/RecordRegistry.h"

#include <deque>
#include <mutex>

#include "engine/core/Log.h"

namespace engine {
namespace {

using Json = nlohmann::ordered_json;

// Entries are only appended, never changed or removed, so a pointer or reference handed out stays
// usable after the lock is released.
struct Registry {
    std::mutex mutex;
    std::deque<RecordType> types; // stable addresses
};

Registry& GetRegistry()
{
    // Built on first use, since GC_REGISTER_RECORD may call in from static initializers of other
    // .cpp files, which run in no fixed order.
    static Registry registry;
    return registry;
}

} // namespace

const RecordType& RecordRegistry::Add(RecordType type)
{
    Registry& r = GetRegistry();
    std::lock_guard lock(r.mutex);
    for (auto& existing : r.types) {
        if (existing.Name() != type.Name())
            continue;
        // Registering the same name and C++ type again keeps the first entry and drops the new
        // one. The same name for another C++ type throws, which ends the program when it happens
        // in a start-up initializer.
        if (existing.CppType() == type.CppType())
            return existing;
        throw std::invalid_argument("Record type name '" + type.Name() + "' is already registered for another type.");
    }
    r.types.push_back(std::move(type));
    return r.types.back();
}

const RecordType* RecordRegistry::Find(std::string_view qualifiedName)
{
    Registry& r = GetRegistry();
    std::lock_guard lock(r.mutex);
    for (auto& t : r.types)
        if (t.Name() == qualifiedName)
            return &t;
    return nullptr;
}

const RecordType* RecordRegistry::FindByType(const std::type_info& type)
{
    Registry& r = GetRegistry();
    std::lock_guard lock(r.mutex);
    std::type_index wanted(type);
    for (auto& t : r.types)
        if (t.CppType() == wanted)
            return &t;
    return nullptr;
}

namespace detail {

void ReadRecordFields(const std::vector<RecordField>& fields, void* record, const Json& j, const RefReader& reader)
{
    for (auto& [key, value] : j.items()) {
        const RecordField* field = nullptr;
        // There is no break, so of two fields sharing a name the last one is read, matching
        // WriteRecordFields, where the later value replaces the earlier.
        for (const auto& f : fields)
            if (f.name == key)
                field = &f;
        // Set before the field is checked, so the warning below can name this key as part of the
        // place.
        FieldPlace place("." + key);
        if (!field) {
            Log::Warning(FieldPlace::Current() + ": the record has no serialized field '" + key + "'; skipped.");
            continue;
        }
        try {
            field->read(record, value, reader);
        } catch (const std::exception& e) {
            // SerializationError, or a number that does not fit the field.
            ReportLoadError(e.what());
        }
    }
}

Json WriteRecordFields(const std::vector<RecordField>& fields, const void* record, const RefWriter& w)
{
    Json out = Json::object();
    for (const auto& f : fields)
        out[f.name] = f.write(record, w);
    return out;
}

void CopyRecordFields(const std::vector<RecordField>& fields, const void* from, void* to, const RefMapper& map)
{
    for (const auto& f : fields)
        f.copy(from, to, map);
}

std::shared_ptr<PolymorphicRecord> ReadPolymorphic(const Json& j, const RefReader& reader, const std::string& baseName,
    const std::function<bool(const PolymorphicRecord&)>& isBase)
{
    if (j.is_null())
        return nullptr;
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
        ReportLoadError("a " + baseName + " record must be null or an object with a string \"type\"");
        return nullptr;
    }
    const std::string typeName = j["type"].get<std::string>();
    const RecordType* type = RecordRegistry::Find(typeName);
    if (!type) {
        ReportLoadError("no record type is registered as '" + typeName + "'");
        return nullptr;
    }
    std::shared_ptr<PolymorphicRecord> made = type->Create();
    // A RecordType doesn't store its bases, so the kind can only be tested on a made object; a
    // mismatch is dropped before any field is read.
    if (!isBase(*made)) {
        ReportLoadError("the record type '" + typeName + "' is not a " + baseName);
        return nullptr;
    }
    auto fields = j.find("fields");
    // Missing or null "fields" is valid and gives a default record, while for example an array
    // there rejects the whole record.
    if (fields == j.end() || fields->is_null())
        return made;
    if (!fields->is_object()) {
        ReportLoadError("\"fields\" of the record '" + typeName + "' must be an object");
        return nullptr;
    }
    ReadRecordFields(type->Fields(), made.get(), *fields, reader);
    return made;
}

Json WritePolymorphic(const PolymorphicRecord* record, const RefWriter& w)
{
    if (!record)
        return Json();
    // The null test must come first: typeid of a dereferenced null pointer to a polymorphic class
    // throws std::bad_typeid.
    const RecordType* type = RecordRegistry::FindByType(typeid(*record));
    if (!type) {
        Log::Warning(
            "Document: a record of the unregistered type '" + TypeNameOf(typeid(*record)) + "' is written as null.");
        return Json();
    }
    Json out = Json::object();
    out["type"] = type->Name();
    out["fields"] = WriteRecordFields(type->Fields(), record, w);
    return out;
}

std::shared_ptr<PolymorphicRecord> ClonePolymorphic(const PolymorphicRecord& record, const RefMapper& map)
{
    const RecordType* type = RecordRegistry::FindByType(typeid(record));
    if (!type) {
        Log::Warning(
            "Instantiate: a record of the unregistered type '" + TypeNameOf(typeid(record)) + "' is not copied.");
        return nullptr;
    }
    std::shared_ptr<PolymorphicRecord> copy = type->Create();
    // Only members in the field table are copied; the others keep what the factory gave them.
    CopyRecordFields(type->Fields(), &record, copy.get(), map);
    return copy;
}

} // namespace detail
} // namespace engine
