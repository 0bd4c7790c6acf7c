#include "engine/localization/VariableList.h"

#include <algorithm>

#include "engine/localization/LocalizationRecords.h"

namespace engine::localization {

IVariable* VariableList::Find(std::string_view name) const
{
    for (const auto& [key, variable] : items_)
        if (key == name)
            return variable.get();
    return nullptr;
}

bool VariableList::Add(std::string name, std::shared_ptr<IVariable> variable)
{
    if (!variable)
        return false;
    for (auto& [key, existing] : items_) {
        if (key == name) {
            existing = std::move(variable);
            return true;
        }
    }
    items_.emplace_back(std::move(name), std::move(variable));
    return true;
}

bool VariableList::Remove(std::string_view name)
{
    auto it = std::find_if(items_.begin(), items_.end(), [&](const Item& item) { return item.first == name; });
    if (it == items_.end())
        return false;
    items_.erase(it);
    return true;
}

VariableList VariableList::Clone(const RefMapper& map) const
{
    // Outside Instantiate nothing is remapped: a copy names the same objects.
    const RefMapper identity = [](Object* target) { return target; };
    const RefMapper& mapper = map ? map : identity;
    VariableList copy;
    for (const auto& [name, variable] : items_) {
        // A kind of the game's own that was never registered cannot be copied field by field;
        // the copy shares it rather than losing it.
        std::shared_ptr<IVariable> cloned;
        if (RecordRegistry::FindByType(typeid(*variable)))
            cloned = std::dynamic_pointer_cast<IVariable>(engine::detail::ClonePolymorphic(*variable, mapper));
        copy.items_.emplace_back(name, cloned ? std::move(cloned) : variable);
    }
    return copy;
}

} // namespace engine::localization

namespace engine::detail {

nlohmann::ordered_json FieldTraits<localization::VariableList>::Write(
    const localization::VariableList& v, const RefWriter& w)
{
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& [name, variable] : v.Items())
        out[name] = WritePolymorphic(variable.get(), w);
    return out;
}

void FieldTraits<localization::VariableList>::Read(
    localization::VariableList& v, const nlohmann::ordered_json& j, const RefReader& r)
{
    // Content may name the built-in kinds before anything else of the library was used.
    localization::RegisterLocalizationTypes();
    if (j.is_null()) {
        v.Clear();
        return;
    }
    if (!j.is_object())
        ThrowFieldError(std::string("expected variables (an object of name -> variable), got ") + j.type_name());
    localization::VariableList out;
    for (const auto& [name, record] : j.items()) {
        FieldPlace place("." + name);
        auto made = ReadPolymorphic(record, r, TypeName<localization::IVariable>(),
            [](const PolymorphicRecord& p) { return dynamic_cast<const localization::IVariable*>(&p) != nullptr; });
        // A record that cannot be made was reported by ReadPolymorphic and is left out.
        if (auto variable = std::dynamic_pointer_cast<localization::IVariable>(made))
            out.Add(name, std::move(variable));
    }
    v = std::move(out);
}

} // namespace engine::detail
