#pragma once
// What the UI event system tells the components of the object under the pointer. A component takes
// an event by implementing its interface; the event goes to the first object, from the one hit up
// through its parents, that has an enabled component taking it.
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

namespace engine::ui {

struct PointerEventData {
    // Screen pixels, origin at the bottom left.
    Vector2 position;
    Vector2 scrollDelta;
    // The object that took the pointer-down, and the one the pointer is over.
    Ref<GameObject> pointerPress;
    Ref<GameObject> pointerEnter;
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};

class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& data) = 0;
};

class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& data) = 0;
};

class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& data) = 0;
};

class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& data) = 0;
};

class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& data) = 0;
};

// The selected object is confirmed (the Enter key).
class ISubmitHandler {
public:
    virtual ~ISubmitHandler() = default;
    virtual void OnSubmit() = 0;
};

// Characters typed while the object is selected.
class ITextInputHandler {
public:
    virtual ~ITextInputHandler() = default;
    virtual void OnTextInput(const std::string& text) = 0;
    // The Backspace key: the character before the caret goes.
    virtual void OnDeleteBackward() = 0;
};

} // namespace engine::ui
