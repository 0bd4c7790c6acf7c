/*
 * Stores event parameters as a flat list of name and value pairs and turns that list into JSON.
 * Set is the one way in, also for the constructor, so a name occurs once; ToJsonValue relies on
 * that when it assigns by name.
 */
#include "engine/sdk/ParameterMap.h"

#include <algorithm>
#include <charconv>

namespace engine::sdk {
namespace {

json::Json ToJson(const Value& value)
{
    switch (value.GetKind()) {
    case Value::Kind::Null:
        return nullptr;
    case Value::Kind::Bool:
        return value.AsBool();
    case Value::Kind::Int:
        return value.AsInt();
    case Value::Kind::Int64:
        return value.AsInt64();
    case Value::Kind::Float: {
        // Widening the float itself would write 0.1f as 0.10000000149011612.
        const std::string text = value.ToString();
        // The text is parsed back as a double, so 0.1f becomes "0.1" and then the double 0.1. If
        // the text holds no number, from_chars leaves the initial 0 in place.
        double widened = 0;
        std::from_chars(text.data(), text.data() + text.size(), widened);
        return widened;
    }
    case Value::Kind::Double:
        return value.AsDouble();
    case Value::Kind::String:
        return value.AsString();
    case Value::Kind::Any:
        return value.ToString();
    }
    return nullptr;
}

} // namespace

ParameterMap::ParameterMap(std::initializer_list<Entry> entries)
{
    // Going through Set makes a repeated name collapse: {"a", 1}, {"a", 2} leaves one entry with
    // 2.
    for (const Entry& entry : entries)
        Set(entry.first, entry.second);
}

void ParameterMap::Set(std::string name, Value value)
{
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == name; });
    if (it != entries_.end()) {
        it->second = std::move(value);
        return;
    }
    entries_.emplace_back(std::move(name), std::move(value));
}

// The pointer refers into the vector, so a later Set that adds a name may invalidate it.
const Value* ParameterMap::Find(std::string_view name) const
{
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == name; });
    return it == entries_.end() ? nullptr : &it->second;
}

json::Json ParameterMap::ToJsonValue() const
{
    json::Json object = json::Json::object();
    for (const auto& [name, value] : entries_)
        object[name] = ToJson(value);
    return object;
}

std::string ParameterMap::ToJsonText() const { return json::WriteCompact(ToJsonValue()); }

} // namespace engine::sdk
