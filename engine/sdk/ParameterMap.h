#pragma once
// The parameters of one analytics event: names mapped to dynamically typed values, kept in the order
// they were first set (the order the services and the event log receive them in).
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Value.h"
#include "engine/json/Json.h"

namespace engine::sdk {

class ParameterMap {
public:
    using Entry = std::pair<std::string, Value>;

    ParameterMap() = default;
    ParameterMap(std::initializer_list<Entry> entries);

    // A name already present keeps its place and takes the new value.
    void Set(std::string name, Value value);
    const Value* Find(std::string_view name) const;

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

    bool operator==(const ParameterMap& other) const { return entries_ == other.entries_; }

    // One JSON object of the entries in order: null, booleans, numbers and texts as themselves (a
    // single-precision float by its shortest text, so 0.1f is 0.1), any other value by its type name.
    json::Json ToJsonValue() const;
    // The same, compact.
    std::string ToJsonText() const;

private:
    std::vector<Entry> entries_;
};

} // namespace engine::sdk
