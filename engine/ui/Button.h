#pragma once
// A push button. A click (or Submit while selected) raises OnClick when the button is interactable;
// code may also raise OnClick directly, which does not look at interactability. A press also runs the
// calls authored with the button's template ("onClick", EventBindingList.h), after OnClick's
// handlers; removing OnClick's handlers leaves those.
//
//     auto connection = button->OnClick().Connect([this] { Confirm(); });
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Event.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    Event<>& OnClick() { return onClick_; }
    EventBindingList<>& AuthoredOnClick() { return authoredOnClick_; }

    void OnPointerClick(PointerEventData& data) override;
    void OnSubmit() override;

    // Serialized fields: interactable, onClick (the authored calls).
    static void RegisterFields(FieldTable<Button>& table);

private:
    void Press();

    Event<> onClick_;
    EventBindingList<> authoredOnClick_;
};

} // namespace engine::ui
