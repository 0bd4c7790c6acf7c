/*
 * Connects a text label's string, font name and size to the field table, after the inherited
 * Graphic fields.
 */
#include "engine/ui/Text.h"

#include "engine/core/ComponentRegistry.h"

GC_REGISTER_COMPONENT(engine::ui::Text)

namespace engine::ui {

void Text::RegisterFields(FieldTable<Text>& table)
{
    table.Inherit<Graphic>()
        .Field("text", &Text::text_)
        .Field("font", &Text::font_)
        .Field("fontSize", &Text::fontSize_);
}

} // namespace engine::ui
