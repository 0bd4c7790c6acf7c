#pragma once
// A component type that a module defines: its namespace-qualified name and its serialized fields
// with their defaults. Defining one registers it with the engine's ComponentRegistry, so object
// documents can name it and Instantiate can copy it like any native type; its instances are
// LuaComponents. The registry is process-wide, so a class outlives the interpreter that defined
// it: a later definition with the same fields (a module loaded again, or by a later engine) takes
// over the defaults, one with other fields is refused.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace engine::interpreter {

// A serialized field's value; the alternative is the field's kind (Bool, Int64, Double, String,
// a reference to a scene object).
using ScriptValue = std::variant<bool, std::int64_t, double, std::string, Ref<GameObject>>;

struct ScriptField {
    std::string name;
    ScriptValue defaultValue;
};

class ScriptClass {
public:
    // Registers or takes over the class `name`; throws std::invalid_argument when a native type
    // has that name, or when it was defined before with other fields.
    static std::shared_ptr<ScriptClass> Define(std::string name, std::vector<ScriptField> fields);
    static std::shared_ptr<ScriptClass> Find(std::string_view name);

    const std::string& Name() const { return name_; }
    const std::vector<ScriptField>& Fields() const { return fields_; }
    // The field's position, or -1.
    int FieldIndex(std::string_view fieldName) const;
    const ComponentType& Type() const { return *type_; }

    ScriptClass(std::string name, std::vector<ScriptField> fields);

private:
    std::string name_;
    std::vector<ScriptField> fields_;
    const ComponentType* type_ = nullptr;
};

} // namespace engine::interpreter
