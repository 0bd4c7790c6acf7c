/*
 * Registers the component and appends its texture string and UV rectangle to the fields inherited
 * from Graphic.
 */
#include "engine/ui/RawImage.h"

#include "engine/core/ComponentRegistry.h"

GC_REGISTER_COMPONENT(engine::ui::RawImage)

namespace engine::ui {

void RawImage::RegisterFields(FieldTable<RawImage>& table)
{
    table.Inherit<Graphic>().Field("texture", &RawImage::texture_).Field("uvRect", &RawImage::uvRect_);
}

} // namespace engine::ui
