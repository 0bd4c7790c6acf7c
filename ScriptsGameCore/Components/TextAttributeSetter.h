#pragma once
// Text, integer, float and boolean attributes shown as the string of a UI text.
#include "ScriptsGameCore/Components/ComponentAttributeSetter.h"
#include "ScriptsGameCore/Components/NumberText.h"
#include "engine/ui/Text.h"

namespace GameCore {

class TextAttributeSetter : public ComponentAttributeSetter<engine::ui::Text> {
public:
    using ComponentAttributeSetter::Set;

    void Set(const std::optional<std::string>& value) override { Show(value.value_or(std::string())); }
    void Set(std::int32_t value) override { Show(NumberText::FormatInteger(value)); }
    void Set(float value) override { Show(NumberText::FormatFloat(value)); }
    void Set(bool value) override { Show(NumberText::FormatBoolean(value)); }

private:
    void Show(std::string text)
    {
        if (auto* component = boundComponent.Get())
            component->SetText(std::move(text));
    }
};

} // namespace GameCore
