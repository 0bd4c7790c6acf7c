#pragma once
// Base of the setters: every operation does nothing until a concrete setter overrides it. The
// component is held weakly, so a setter outliving its component writes nowhere.
#include "ScriptsGameCore/Components/IAttributeSetter.h"
#include "engine/core/RecordRegistry.h"
#include "engine/core/Ref.h"

namespace GameCore {

template<class TComponent> class ComponentAttributeSetter : public IAttributeSetter {
public:
    using ComponentType = TComponent;
    using IAttributeSetter::Set;

    void Set(const std::optional<std::string>& value) override { (void)value; }
    void Set(std::int32_t value) override { (void)value; }
    void Set(float value) override { (void)value; }
    void Set(bool value) override { (void)value; }
    void Set(const engine::localization::LocalizedString& value) override { (void)value; }
    void SetVariable(const std::string& variableName, const std::string& value) override
    {
        (void)variableName;
        (void)value;
    }
    void SetVariable(const std::string& variableName, std::int32_t value) override
    {
        (void)variableName;
        (void)value;
    }
    void SetVariable(const std::string& variableName, std::int64_t value) override
    {
        (void)variableName;
        (void)value;
    }
    void SetVariable(const std::string& variableName, float value) override
    {
        (void)variableName;
        (void)value;
    }
    void SetVariable(const std::vector<engine::Value>& variables) override { (void)variables; }

    // Serialized field of every concrete setter: boundComponent.
    template<class Self> static void RegisterFields(engine::RecordFields<Self>& table)
    {
        table.Field("boundComponent", &ComponentAttributeSetter::boundComponent);
    }

    engine::Ref<TComponent> boundComponent;
};

} // namespace GameCore
