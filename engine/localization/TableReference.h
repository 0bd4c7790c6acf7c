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

template<> struct FieldTraits<localization::TableReference> {
    static constexpr FieldKind kind = FieldKind::String;
    static std::string RefType() { return {}; }
    static nlohmann::ordered_json Write(const localization::TableReference& v, const RefWriter&) { return v.name; }
    static void Read(localization::TableReference& v, const nlohmann::ordered_json& j, const RefReader&)
    {
        if (j.is_null()) {
            v = {};
            return;
        }
        if (!j.is_string())
            ThrowFieldError(std::string("expected a table name (a string), got ") + j.type_name());
        v.name = j.get<std::string>();
    }
    static void Copy(const localization::TableReference& from, localization::TableReference& to, const RefMapper&)
    {
        to = from;
    }
};

template<> struct FieldTraits<localization::TableEntryReference> {
    static constexpr FieldKind kind = FieldKind::String;
    static std::string RefType() { return {}; }
    static nlohmann::ordered_json Write(const localization::TableEntryReference& v, const RefWriter&)
    {
        return v.key;
    }
    static void Read(localization::TableEntryReference& v, const nlohmann::ordered_json& j, const RefReader&)
    {
        if (j.is_null()) {
            v = {};
            return;
        }
        if (!j.is_string())
            ThrowFieldError(std::string("expected an entry key (a string), got ") + j.type_name());
        v.key = j.get<std::string>();
    }
    static void Copy(
        const localization::TableEntryReference& from, localization::TableEntryReference& to, const RefMapper&)
    {
        to = from;
    }
};

} // namespace engine::detail
