#pragma once
// A single-line text entry. Text is kept within the character limit (counted in characters, not
// bytes; 0 means no limit), whether it is set from code or typed while the field is selected.
// Submit (the Enter key while selected, or from code) raises SubmitEvent with the text when the field
// is interactable. A text change also runs the calls authored with the field's template
// ("onValueChanged", EventBindingList.h) with the new text, after OnValueChanged's handlers.
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Event.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

class InputField : public Selectable, public IPointerClickHandler, public ISubmitHandler, public ITextInputHandler {
public:
    const std::string& GetText() const { return text_; }
    // Raises OnValueChanged when the (limited) text differs from the current one.
    void SetText(std::string text);
    void SetTextWithoutNotify(std::string text);
    int CharacterLimit() const { return characterLimit_; }
    // A new limit shortens the current text at once; negative counts as 0.
    void SetCharacterLimit(int limit);

    Event<const std::string&>& OnValueChanged() { return onValueChanged_; }
    EventBindingList<std::string>& AuthoredOnValueChanged() { return authoredOnValueChanged_; }
    // Raised with the text by Submit.
    Event<const std::string&>& SubmitEvent() { return onSubmit_; }
    void Submit();

    void OnPointerClick(PointerEventData& data) override;
    void OnSubmit() override { Submit(); }
    void OnTextInput(const std::string& text) override;
    // The caret is always at the end: the last character (all of its bytes) goes.
    void OnDeleteBackward() override;

    // Serialized fields: interactable, text, characterLimit, onValueChanged (the authored calls).
    static void RegisterFields(FieldTable<InputField>& table);

private:
    std::string Limited(std::string text) const;

    std::string text_;
    int characterLimit_ = 0;
    Event<const std::string&> onValueChanged_;
    EventBindingList<std::string> authoredOnValueChanged_;
    Event<const std::string&> onSubmit_;
};

} // namespace engine::ui
