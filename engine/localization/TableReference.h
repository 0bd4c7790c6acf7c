#pragma once
// The two halves of a localized reference: the table collection's name and the entry's key.
// Authored as plain strings ("tableReference": "UI", "entryReference": "Welcome").
#include <string>

#include "engine/core/ComponentRegistry.h"

namespace engine::localization {

struct TableReference {
    std::string name;

    bool IsEmpty() const { return name.empty(); }
    std::string ToString() const { return name; }
    bool operator==(const TableReference&) const = default;
};

struct TableEntryReference {
    std::string key;

    bool IsEmpty() const { return key.empty(); }
    std::string ToString() const { return key; }
    bool operator==(const TableEntryReference&) const = default;
};

} // namespace engine::localization

namespace engine::detail {

// A reference authored as its one string ("UI"); null reads as empty.
template<class R, std::string R::*member> struct StringReferenceTraits {
    static constexpr FieldKind kind = FieldKind::String;
    static std::string RefType() { return {}; }
    static nlohmann::ordered_json Write(const R& v, const RefWriter&) { return v.*member; }
    static void Read(R& v, const nlohmann::ordered_json& j, const RefReader&)
    {
        if (j.is_null()) {
            v = {};
            return;
        }
        if (!j.is_string())
            ThrowFieldError(std::string("expected a table or entry name (a string), got ") + j.type_name());
        v.*member = j.get<std::string>();
    }
    static void Copy(const R& from, R& to, const RefMapper&) { to = from; }
};

template<>
struct FieldTraits<localization::TableReference>
    : StringReferenceTraits<localization::TableReference, &localization::TableReference::name> {
};
template<>
struct FieldTraits<localization::TableEntryReference>
    : StringReferenceTraits<localization::TableEntryReference, &localization::TableEntryReference::key> {
};

} // namespace engine::detail
