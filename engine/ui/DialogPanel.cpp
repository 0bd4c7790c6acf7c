/*
 * Registers the dialog panel component and ties its single serialized name, `confirmButton`, to
 * the member holding the reference.
 */
#include "engine/ui/DialogPanel.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Button.h"

GC_REGISTER_COMPONENT(engine::ui::DialogPanel)

namespace engine::ui {

void DialogPanel::RegisterFields(FieldTable<DialogPanel>& table)
{
    table.Field("confirmButton", &DialogPanel::confirmButton_);
}

} // namespace engine::ui
