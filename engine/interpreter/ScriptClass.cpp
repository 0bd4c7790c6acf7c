/*
 * Keeps the process-wide table of script-defined component types and hooks each one into the
 * engine's ComponentRegistry. A first definition builds one FieldInfo per field, whose callbacks
 * reach the value by its position in the component's storage, and a factory that hands the class
 * to new LuaComponents. A repeated definition only swaps the defaults, so the order and kinds of
 * the fields must stay fixed. One mutex guards the table in both Define and Find.
 */
#include "engine/interpreter/ScriptClass.h"

#include <map>
#include <mutex>
#include <stdexcept>

#include "engine/core/ComponentRegistry.h"
#include "engine/interpreter/LuaComponent.h"

namespace engine::interpreter {
namespace {

struct Classes {
    std::mutex mutex;
    // The transparent std::less<> lets Find search by string_view without making a string.
    std::map<std::string, std::shared_ptr<ScriptClass>, std::less<>> byName;
};

Classes& AllClasses()
{
    static Classes classes;
    return classes;
}

// The field's value in the component's storage, read and written through the engine's own field
// conversions so documents spell script fields exactly like native ones.
template<class M> FieldInfo MakeField(const std::string& name, std::size_t index)
{
    using Traits = engine::detail::FieldTraits<M>;
    // The callbacks capture only the index, not the default, so they stay valid when Define
    // replaces fields_; std::get<M> throws if a value holds another kind.
    FieldInfo info;
    info.name = name;
    info.kind = Traits::kind;
    info.elementKind = Traits::kind;
    info.refTypeName = Traits::RefType();
    info.write = [index](const Component& c, const RefWriter& w) {
        return Traits::Write(std::get<M>(static_cast<const LuaComponent&>(c).Values().at(index)), w);
    };
    info.read = [index](Component& c, const nlohmann::ordered_json& j, const RefReader& r) {
        Traits::Read(std::get<M>(static_cast<LuaComponent&>(c).Values().at(index)), j, r);
    };
    info.copy = [index](const Component& from, Component& to, const RefMapper& map) {
        Traits::Copy(std::get<M>(static_cast<const LuaComponent&>(from).Values().at(index)),
            std::get<M>(static_cast<LuaComponent&>(to).Values().at(index)), map);
    };
    return info;
}

FieldInfo MakeFieldInfo(const ScriptField& field, std::size_t index)
{
    return std::visit(
        [&](const auto& value) {
            using M = std::decay_t<decltype(value)>;
            return MakeField<M>(field.name, index);
        },
        field.defaultValue);
}

bool SameShape(const std::vector<ScriptField>& a, const std::vector<ScriptField>& b)
{
    if (a.size() != b.size())
        return false;
    // Order counts as well as name and kind: a default changed from 1 to 1.0 moves the variant
    // index from 1 to 2 and makes the shapes differ.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].defaultValue.index() != b[i].defaultValue.index())
            return false;
    return true;
}

} // namespace

ScriptClass::ScriptClass(std::string name, std::vector<ScriptField> fields)
    : name_(std::move(name)), fields_(std::move(fields))
{
}

std::shared_ptr<ScriptClass> ScriptClass::Define(std::string name, std::vector<ScriptField> fields)
{
    Classes& classes = AllClasses();
    std::lock_guard lock(classes.mutex);
    if (auto it = classes.byName.find(name); it != classes.byName.end()) {
        ScriptClass& existing = *it->second;
        if (!SameShape(existing.fields_, fields))
            throw std::invalid_argument("the component type '" + name
                + "' is already registered with other serialized fields; a type keeps its fields for the whole run");
        existing.fields_ = std::move(fields);
        return it->second;
    }
    // Script types were dealt with above, so a hit here is a type that Define did not register.
    if (ComponentRegistry::Find(name))
        throw std::invalid_argument("the component type name '" + name + "' belongs to a native component type");

    auto made = std::make_shared<ScriptClass>(name, std::move(fields));
    std::vector<FieldInfo> infos;
    for (std::size_t i = 0; i < made->fields_.size(); ++i)
        infos.push_back(MakeFieldInfo(made->fields_[i], i));
    // The registered factory shares ownership, so the class lives as long as its type, and
    // instances made after a redefinition are handed the class with the new defaults.
    std::shared_ptr<const ScriptClass> shared = made;
    ComponentType::Factory factory
        = [shared] { return std::unique_ptr<Component>(std::make_unique<LuaComponent>(shared)); };
    made->type_ = &ComponentRegistry::Register(
        ComponentType(name, std::type_index(typeid(LuaComponent)), std::move(factory), std::move(infos)));
    // Recorded only after Register returns, so a throw there leaves no class with a null type_ to
    // be found.
    classes.byName.emplace(std::move(name), made);
    return made;
}

std::shared_ptr<ScriptClass> ScriptClass::Find(std::string_view name)
{
    Classes& classes = AllClasses();
    std::lock_guard lock(classes.mutex);
    auto it = classes.byName.find(name);
    return it == classes.byName.end() ? nullptr : it->second;
}

int ScriptClass::FieldIndex(std::string_view fieldName) const
{
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name == fieldName)
            return static_cast<int>(i);
    return -1;
}

} // namespace engine::interpreter
