/*
 * Enters the UI component types in the component registry through one function, instead of relying
 * on the file-scope registration macros that types such as Slider, Text and Toggle carry. Those
 * macros take effect only where their object files are linked; the calls here name the types
 * directly, so whoever calls the function brings them in.
 */
#include "engine/ui/UiComponentTypes.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/DialogPanel.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/FlexibleLayout.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace engine::ui {

// Call this before loading content that names UI components. A new UI component type needs its own
// include and Register line here as well as its macro.
void RegisterUiComponentTypes()
{
    ComponentRegistry::Register<RectTransform>();
    ComponentRegistry::Register<Canvas>();
    ComponentRegistry::Register<CanvasScaler>();
    ComponentRegistry::Register<CanvasGroup>();
    ComponentRegistry::Register<DialogPanel>();
    ComponentRegistry::Register<Text>();
    ComponentRegistry::Register<Image>();
    ComponentRegistry::Register<RawImage>();
    ComponentRegistry::Register<Button>();
    ComponentRegistry::Register<Toggle>();
    ComponentRegistry::Register<Slider>();
    ComponentRegistry::Register<Scrollbar>();
    ComponentRegistry::Register<ScrollRect>();
    ComponentRegistry::Register<InputField>();
    ComponentRegistry::Register<LayoutElement>();
    ComponentRegistry::Register<FlexibleLayout>();
    ComponentRegistry::Register<HorizontalLayoutGroup>();
    ComponentRegistry::Register<VerticalLayoutGroup>();
    ComponentRegistry::Register<EventSystem>();
}

} // namespace engine::ui
