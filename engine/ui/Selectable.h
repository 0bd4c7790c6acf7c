#pragma once
// Base of the widgets the player operates. A widget takes input only while it is interactable, its
// object active, it enabled, and every canvas group above it interactable.
#include "engine/core/Behaviour.h"

namespace engine {
template<class T> class FieldTable;
}

namespace engine::ui {

class Selectable : public Behaviour {
public:
    bool Interactable() const { return interactable_; }
    void SetInteractable(bool value) { interactable_ = value; }
    bool IsInteractable() const;

    static void RegisterFields(FieldTable<Selectable>& table);

private:
    bool interactable_ = true;
};

} // namespace engine::ui
