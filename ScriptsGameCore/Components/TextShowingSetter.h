#pragma once
// Text, integer, float and boolean attributes shown as the string of a text component (any type
// with SetText): a null text as the empty one, numbers and flags as NumberText writes them.
#include "ScriptsGameCore/Components/ComponentAttributeSetter.h"
#include "ScriptsGameCore/Components/NumberText.h"

namespace GameCore {

template<class TText> class TextShowingSetter : public ComponentAttributeSetter<TText> {
public:
    using ComponentAttributeSetter<TText>::Set;

    void Set(const std::optional<std::string>& value) override { Show(value.value_or(std::string())); }
    void Set(std::int32_t value) override { Show(NumberText::FormatInteger(value)); }
    void Set(float value) override { Show(NumberText::FormatFloat(value)); }
    void Set(bool value) override { Show(NumberText::FormatBoolean(value)); }

private:
    void Show(std::string text)
    {
        if (auto* component = this->boundComponent.Get())
            component->SetText(std::move(text));
    }
};

} // namespace GameCore
