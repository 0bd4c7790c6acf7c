/*
 * Combines the widget's own flag with the state of its object and canvas groups.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"

namespace engine::ui {

void Selectable::RegisterFields(FieldTable<Selectable>& table)
{
    table.Field("interactable", &Selectable::interactable_);
}

bool Selectable::IsInteractable() const
{
    auto go = GetGameObject();
    // The object is tested before the group query dereferences it.
    return interactable_ && go && IsActiveAndEnabled() && CanvasGroup::GroupsAllowInteraction(*go);
}

} // namespace engine::ui
