#pragma once
// The UI event system: turns pointer and key input into events for the UI objects under the
// pointer. Input reaches it from the host (the launcher's terminal, a test) through the calls
// below; a disabled event system, or one on an inactive object, ignores them.
//
//     engine::ui::EventSystem::Current()->Click({540, 960});   // what a tap at that pixel does
//
// The hit object is the topmost raycast target under the point: highest sorting order of its
// canvas first, then the later one in the hierarchy (drawn on top). Graphics under a canvas group
// that does not block raycasts are not hit.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine::ui {

class EventSystem : public Behaviour {
public:
    // The first enabled event system still alive, in the order they were enabled; none when none is.
    static Ref<EventSystem> Current();
    // The topmost raycast target at a screen point; none over empty space.
    static Ref<GameObject> RaycastTop(Vector2 screenPosition);

    void PointerMove(Vector2 position);
    void PointerDown(Vector2 position);
    void PointerUp(Vector2 position);
    // Move, down and up at one point.
    void Click(Vector2 position);
    void Scroll(Vector2 position, Vector2 delta);

    Ref<GameObject> CurrentSelectedGameObject() const { return selected_; }
    void SetSelectedGameObject(Ref<GameObject> object) { selected_ = std::move(object); }
    // To the selected object.
    void Submit();
    void TypeText(const std::string& text);
    void DeleteBackward();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    bool Accepts() const { return IsActiveAndEnabled(); }

    Ref<GameObject> pressed_;
    Ref<GameObject> clickTarget_;
    Ref<GameObject> selected_;
    std::vector<Ref<GameObject>> hovered_;
};

} // namespace engine::ui
