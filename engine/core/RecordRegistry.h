#pragma once
// Records as serialized fields: plain structs with a field table of their own, and type-tagged
// polymorphic records held by std::shared_ptr (a binder's setters: each entry stores its concrete
// class and the component it is bound to). Both may hold Refs; Instantiate remaps those to the
// copy like any reference, and gives a copy its own polymorphic records.
//
//     struct NamedRef {                                  // a plain record
//         std::string name;
//         engine::Ref<engine::Component> target;
//         static void RegisterFields(engine::RecordFields<NamedRef>& t)
//         {
//             t.Field("name", &NamedRef::name).Field("target", &NamedRef::target);
//         }
//     };
//
//     struct ISetter : engine::PolymorphicRecord { virtual void Set(int) { } };
//     struct LabelSetter : ISetter {                     // registered: GC_REGISTER_RECORD(LabelSetter)
//         engine::Ref<engine::ui::Text> bound;
//         static void RegisterFields(engine::RecordFields<LabelSetter>& t) { t.Field("bound", &LabelSetter::bound); }
//     };
//     std::vector<std::shared_ptr<ISetter>> setters;     // a component field like any other
//
// JSON: a plain record is an object of its fields (null gives the default record); a polymorphic
// record is {"type": "<qualified name>", "fields": {...}} or null. Reading a record never throws:
// an unknown record type, a type that is not the field's kind, or a field of the wrong kind is
// logged as an error naming the place ("Document at 'Root/Panel': GameCore.View.setters[1]: ...")
// and leaves that record none (or that field at its default); the rest of the object loads.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/ComponentRegistry.h"

namespace engine {

// Base of every polymorphic record type.
class PolymorphicRecord {
public:
    virtual ~PolymorphicRecord() = default;
};

struct RecordField {
    std::string name;
    FieldKind kind = FieldKind::Int;
    std::function<nlohmann::ordered_json(const void* record, const RefWriter&)> write;
    // Throws SerializationError (without the place).
    std::function<void(void* record, const nlohmann::ordered_json&, const RefReader&)> read;
    std::function<void(const void* from, void* to, const RefMapper&)> copy;
};

template<class R> class RecordFields {
public:
    template<class M, class B>
    requires std::is_base_of_v<B, R> RecordFields& Field(std::string name, M B::*member)
    {
        using Traits = detail::FieldTraits<M>;
        RecordField f;
        f.name = std::move(name);
        f.kind = Traits::kind;
        f.write = [member](const void* r, const RefWriter& w) {
            return Traits::Write(static_cast<const R*>(r)->*member, w);
        };
        f.read = [member](void* r, const nlohmann::ordered_json& j, const RefReader& reader) {
            Traits::Read(static_cast<R*>(r)->*member, j, reader);
        };
        f.copy = [member](const void* from, void* to, const RefMapper& map) {
            Traits::Copy(static_cast<const R*>(from)->*member, static_cast<R*>(to)->*member, map);
        };
        fields_.push_back(std::move(f));
        return *this;
    }

    std::vector<RecordField> Take() { return std::move(fields_); }

private:
    std::vector<RecordField> fields_;
};

class RecordType {
public:
    using Factory = std::function<std::shared_ptr<PolymorphicRecord>()>;

    RecordType(std::string qualifiedName, std::type_index cppType, Factory factory, std::vector<RecordField> fields)
        : name_(std::move(qualifiedName)), cppType_(cppType), factory_(std::move(factory)), fields_(std::move(fields))
    {
    }

    const std::string& Name() const { return name_; }
    std::type_index CppType() const { return cppType_; }
    const std::vector<RecordField>& Fields() const { return fields_; }
    std::shared_ptr<PolymorphicRecord> Create() const { return factory_(); }

private:
    std::string name_;
    std::type_index cppType_;
    Factory factory_;
    std::vector<RecordField> fields_;
};

class RecordRegistry {
public:
    // Registers T once under its qualified name (later calls return the first entry).
    template<class T> static const RecordType& Register()
    {
        static_assert(std::is_base_of_v<PolymorphicRecord, T>, "polymorphic records derive from PolymorphicRecord");
        static_assert(std::is_default_constructible_v<T> && !std::is_abstract_v<T>);
        static const RecordType& entry = Add(RecordType(
            TypeName<T>(), std::type_index(typeid(T)),
            [] { return std::shared_ptr<PolymorphicRecord>(std::make_shared<T>()); }, FieldsOf<T>()));
        return entry;
    }

    static const RecordType* Find(std::string_view qualifiedName);
    static const RecordType* FindByType(const std::type_info& type);

    // The field table of a record type (T::RegisterFields), built once.
    template<class T> static std::vector<RecordField> FieldsOf()
    {
        RecordFields<T> table;
        if constexpr (requires(RecordFields<T> & t) { T::RegisterFields(t); })
            T::RegisterFields(table);
        return table.Take();
    }

private:
    static const RecordType& Add(RecordType type);
};

namespace detail {

// Reads the fields of one record from `j` (an object); a field that fails is reported at its place
// and keeps its value; an unknown field is skipped with a warning.
void ReadRecordFields(
    const std::vector<RecordField>& fields, void* record, const nlohmann::ordered_json& j, const RefReader& reader);
nlohmann::ordered_json WriteRecordFields(
    const std::vector<RecordField>& fields, const void* record, const RefWriter& w);
void CopyRecordFields(const std::vector<RecordField>& fields, const void* from, void* to, const RefMapper& map);

// A polymorphic record read from its stored form; nullptr (reported) when it cannot be made or is
// not a `baseName` (`isBase` tests the made object).
std::shared_ptr<PolymorphicRecord> ReadPolymorphic(const nlohmann::ordered_json& j, const RefReader& reader,
    const std::string& baseName, const std::function<bool(const PolymorphicRecord&)>& isBase);
nlohmann::ordered_json WritePolymorphic(const PolymorphicRecord* record, const RefWriter& w);
// A new record of the same registered type with the fields copied; nullptr (with a warning) for a
// type that was never registered.
std::shared_ptr<PolymorphicRecord> ClonePolymorphic(const PolymorphicRecord& record, const RefMapper& map);

template<class R>
concept PlainRecord = !std::is_base_of_v<PolymorphicRecord, R> && requires(RecordFields<R> & t)
{
    R::RegisterFields(t);
};

template<PlainRecord R> struct FieldTraits<R> {
    static constexpr FieldKind kind = FieldKind::Record;
    static std::string RefType() { return {}; }
    static const std::vector<RecordField>& Fields()
    {
        static const std::vector<RecordField> fields = RecordRegistry::FieldsOf<R>();
        return fields;
    }
    static nlohmann::ordered_json Write(const R& v, const RefWriter& w) { return WriteRecordFields(Fields(), &v, w); }
    static void Read(R& v, const nlohmann::ordered_json& j, const RefReader& r)
    {
        if (j.is_null()) {
            v = R {};
            return;
        }
        if (!j.is_object())
            ThrowFieldError(std::string("expected a record (an object), got ") + j.type_name());
        R out {};
        ReadRecordFields(Fields(), &out, j, r);
        v = std::move(out);
    }
    static void Copy(const R& from, R& to, const RefMapper& map) { CopyRecordFields(Fields(), &from, &to, map); }
};

template<class B>
requires std::is_base_of_v<PolymorphicRecord, B>
struct FieldTraits<std::shared_ptr<B>> {
    static constexpr FieldKind kind = FieldKind::PolymorphicRecord;
    static std::string RefType() { return TypeName<B>(); }
    static nlohmann::ordered_json Write(const std::shared_ptr<B>& v, const RefWriter& w)
    {
        return WritePolymorphic(v.get(), w);
    }
    static void Read(std::shared_ptr<B>& v, const nlohmann::ordered_json& j, const RefReader& r)
    {
        auto made = ReadPolymorphic(
            j, r, TypeName<B>(), [](const PolymorphicRecord& p) { return dynamic_cast<const B*>(&p) != nullptr; });
        v = std::dynamic_pointer_cast<B>(made);
    }
    static void Copy(const std::shared_ptr<B>& from, std::shared_ptr<B>& to, const RefMapper& map)
    {
        to = from ? std::dynamic_pointer_cast<B>(ClonePolymorphic(*from, map)) : nullptr;
    }
};

} // namespace detail
} // namespace engine

#define GC_DETAIL_RECORD_CONCAT2(a, b) a##b
#define GC_DETAIL_RECORD_CONCAT(a, b) GC_DETAIL_RECORD_CONCAT2(a, b)
// Registers a polymorphic record type at start-up (in its .cpp, at namespace scope).
#define GC_REGISTER_RECORD(Type)                                                                                       \
    namespace {                                                                                                        \
    [[maybe_unused]] const bool GC_DETAIL_RECORD_CONCAT(gcRecordRegistered_, __LINE__)                                 \
        = (::engine::RecordRegistry::Register<Type>(), true);                                                          \
    }
