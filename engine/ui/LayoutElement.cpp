/*
 * Registers the component and names its serialized settings; LayoutGroup reads them when sizing
 * children, taking a negative preferred or minimum size as not set and a negative flexible size as
 * 0.
 */
#include "engine/ui/LayoutElement.h"

#include "engine/core/ComponentRegistry.h"

GC_REGISTER_COMPONENT(engine::ui::LayoutElement)

namespace engine::ui {

void LayoutElement::RegisterFields(FieldTable<LayoutElement>& table)
{
    table.Field("ignoreLayout", &LayoutElement::ignoreLayout_)
        .Field("minWidth", &LayoutElement::minWidth_)
        .Field("minHeight", &LayoutElement::minHeight_)
        .Field("preferredWidth", &LayoutElement::preferredWidth_)
        .Field("preferredHeight", &LayoutElement::preferredHeight_)
        .Field("flexibleWidth", &LayoutElement::flexibleWidth_)
        .Field("flexibleHeight", &LayoutElement::flexibleHeight_);
}

} // namespace engine::ui
