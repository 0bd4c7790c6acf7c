/*
 * Provides the serialized fields that widget types such as Image inherit into their own tables,
 * and the alpha a graphic ends up with.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"

namespace engine::ui {

void Graphic::RegisterFields(FieldTable<Graphic>& table)
{
    table.Field("color", &Graphic::color_)
        .Field("material", &Graphic::material_)
        .Field("raycastTarget", &Graphic::raycastTarget_);
}

float Graphic::EffectiveAlpha() const
{
    auto go = GetGameObject();
    if (!go || !go->ActiveInHierarchy() || !IsEnabled())
        return 0;
    // An own alpha of 0.5 under a group alpha of 0.5 gives 0.25.
    return color_.a * CanvasGroup::GroupAlpha(*go);
}

} // namespace engine::ui
