#pragma once
// Named variables in the order they were authored or added; the store behind a localized string's
// local variables and a variables group. Authored as an object of name -> polymorphic variable
// record: {"count": {"type": "engine.localization.IntVariable", "fields": {"value": 3}}}.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/localization/IVariable.h"

namespace engine::localization {

class VariableList {
public:
    using Item = std::pair<std::string, std::shared_ptr<IVariable>>;

    IVariable* Find(std::string_view name) const;
    // Replaces a variable of the same name; a null variable is refused (false).
    bool Add(std::string name, std::shared_ptr<IVariable> variable);
    bool Remove(std::string_view name);
    void Clear() { items_.clear(); }

    const std::vector<Item>& Items() const { return items_; }
    bool Empty() const { return items_.empty(); }
    std::size_t Size() const { return items_.size(); }

    // Deep copy: every variable cloned through the record registry (refs mapped by `map`).
    VariableList Clone(const RefMapper& map = {}) const;

private:
    std::vector<Item> items_;
};

} // namespace engine::localization

namespace engine::detail {

template<> struct FieldTraits<localization::VariableList> {
    static constexpr FieldKind kind = FieldKind::Json;
    static std::string RefType() { return {}; }
    static nlohmann::ordered_json Write(const localization::VariableList& v, const RefWriter& w);
    // A variable that cannot be read is reported at its place and left out; the rest load.
    static void Read(localization::VariableList& v, const nlohmann::ordered_json& j, const RefReader& r);
    static void Copy(const localization::VariableList& from, localization::VariableList& to, const RefMapper& map)
    {
        to = from.Clone(map);
    }
};

} // namespace engine::detail
