#pragma once
// A push button. A click (or Submit while selected) raises OnClick when the button is interactable;
// code may also raise OnClick directly, which does not look at interactability.
//
//     auto connection = button->OnClick().Connect([this] { Confirm(); });
#include "engine/core/Event.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    Event<>& OnClick() { return onClick_; }

    void OnPointerClick(PointerEventData& data) override;
    void OnSubmit() override;

private:
    void Press();

    Event<> onClick_;
};

} // namespace engine::ui
