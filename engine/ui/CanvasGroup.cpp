/*
 * Answers what alpha, interactability and raycast blocking apply to an object by climbing from it
 * to the root of its hierarchy. The three queries share WalkGroups and differ in how they combine
 * values and when they stop. Nothing is cached, so a changed group counts from the next query on.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"

GC_REGISTER_COMPONENT(engine::ui::CanvasGroup)

namespace engine::ui {
namespace {

// Calls `visit` with each enabled group from `object` upwards, until it returns false or a group
// ignores its parents.
template<class F> void WalkGroups(const GameObject& object, F visit)
{
    for (const Transform* t = &object.GetTransform(); t; t = t->GetParent()) {
        for (auto& group : t->GetComponents<CanvasGroup>()) {
            // A disabled group is passed over entirely, so its ignore flag does not end the walk
            // either.
            if (!group->IsEnabled())
                continue;
            // The group is visited before its flag is tested, so its own values still count when
            // it ignores its parents.
            if (!visit(*group) || group->IgnoreParentGroups())
                return;
        }
    }
}

} // namespace

void CanvasGroup::RegisterFields(FieldTable<CanvasGroup>& table)
{
    table.Field("alpha", &CanvasGroup::alpha_)
        .Field("interactable", &CanvasGroup::interactable_)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts_)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups_);
}

float CanvasGroup::GroupAlpha(const GameObject& object)
{
    // Stays 1 when there are no groups. Two nested groups of 0.5 give 0.25, or 0.5 if the inner
    // one ignores its parents.
    float alpha = 1;
    WalkGroups(object, [&](const CanvasGroup& g) {
        alpha *= g.alpha_;
        return true;
    });
    return alpha;
}

bool CanvasGroup::GroupsAllowInteraction(const GameObject& object)
{
    bool allowed = true;
    WalkGroups(object, [&](const CanvasGroup& g) {
        // Returning the flag ends the walk at the first false, so a true further up cannot
        // overwrite it.
        allowed = g.interactable_;
        return allowed;
    });
    return allowed;
}

bool CanvasGroup::GroupsBlockRaycasts(const GameObject& object)
{
    // Objects outside any group block raycasts; as with interaction, the first false settles it.
    bool blocks = true;
    WalkGroups(object, [&](const CanvasGroup& g) {
        blocks = g.blocksRaycasts_;
        return blocks;
    });
    return blocks;
}

} // namespace engine::ui
