#pragma once
// Alpha, interactability and raycast blocking for a whole subtree of UI objects. The values of
// nested groups combine (alphas multiply, a false flag wins) up to a group that ignores its parents.
#include "engine/core/Behaviour.h"

namespace engine {
class GameObject;
template<class T> class FieldTable;
} // namespace engine

namespace engine::ui {

class CanvasGroup : public Behaviour {
public:
    float Alpha() const { return alpha_; }
    void SetAlpha(float alpha) { alpha_ = alpha; }
    bool Interactable() const { return interactable_; }
    void SetInteractable(bool value) { interactable_ = value; }
    bool BlocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool value) { blocksRaycasts_ = value; }
    bool IgnoreParentGroups() const { return ignoreParentGroups_; }
    void SetIgnoreParentGroups(bool value) { ignoreParentGroups_ = value; }

    // The combined values that apply to `object` (itself and its ancestors).
    static float GroupAlpha(const GameObject& object);
    static bool GroupsAllowInteraction(const GameObject& object);
    static bool GroupsBlockRaycasts(const GameObject& object);

    static void RegisterFields(FieldTable<CanvasGroup>& table);

private:
    float alpha_ = 1;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
};

} // namespace engine::ui
