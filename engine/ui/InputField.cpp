#include "engine/ui/InputField.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"

GC_REGISTER_COMPONENT(engine::ui::InputField)

namespace engine::ui {

void InputField::RegisterFields(FieldTable<InputField>& table)
{
    table.Inherit<Selectable>()
        .Field("text", &InputField::text_)
        .Field("characterLimit", &InputField::characterLimit_)
        .Field("onValueChanged", &InputField::authoredOnValueChanged_);
}

std::string InputField::Limited(std::string text) const
{
    if (characterLimit_ <= 0)
        return text;
    // Counts UTF-8 characters by their lead bytes, so a cut never splits one.
    int characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue;
        if (characters == characterLimit_) {
            text.resize(i);
            break;
        }
        ++characters;
    }
    return text;
}

void InputField::SetText(std::string text)
{
    std::string limited = Limited(std::move(text));
    if (limited == text_)
        return;
    text_ = std::move(limited);
    // The handlers may change the text again; each list hears the text as it was set here.
    const std::string changed = text_;
    onValueChanged_.Invoke(changed);
    authoredOnValueChanged_.Invoke(changed);
}

void InputField::SetTextWithoutNotify(std::string text) { text_ = Limited(std::move(text)); }

void InputField::SetCharacterLimit(int limit)
{
    characterLimit_ = std::max(limit, 0);
    SetText(text_);
}

void InputField::Submit()
{
    if (IsInteractable())
        onSubmit_.Invoke(text_);
}

// Taking the click is what makes the event system select the field for typing.
void InputField::OnPointerClick(PointerEventData&) { }

void InputField::OnTextInput(const std::string& text)
{
    if (IsInteractable())
        SetText(text_ + text);
}

void InputField::OnDeleteBackward()
{
    if (!IsInteractable() || text_.empty())
        return;
    std::size_t lead = text_.size() - 1;
    while (lead > 0 && (static_cast<unsigned char>(text_[lead]) & 0xC0) == 0x80)
        --lead;
    SetText(text_.substr(0, lead));
}

} // namespace engine::ui
