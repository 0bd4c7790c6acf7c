#pragma once
// UI trees built in code for the terminal renderer's tests: a 1920 x 1080 screen with an unscaled
// overlay canvas (canvas units are pixels, y grows upwards) and an event system, and helpers that
// place texts, sliders, buttons, input fields and dialogs by their centre.
#include <string>
#include <vector>

#include "engine/core/Connection.h"
#include "engine/text/UIText.h"
#include "engine/ui/Button.h"
#include "engine/ui/DialogPanel.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace gctest {

class UiTreeFixture {
public:
    UiTreeFixture() : world("1920x1080")
    {
        canvas = UiWorld::MakeCanvas("canvas");
        events = engine::GameObject::Create("events")->AddComponent<engine::ui::EventSystem>();
    }

    template<class P>
    static engine::Ref<engine::ui::RectTransform> Place(
        const std::string& name, const P& parent, float x, float y, float width = 400, float height = 60)
    {
        auto rect = UiWorld::MakeRect(name, parent, {0, 0}, {0, 0}, {width, height});
        rect->SetAnchoredPosition({x, y});
        return rect;
    }
    template<class P>
    static engine::Ref<engine::ui::Text> MakeText(const P& parent, const std::string& text, float x, float y)
    {
        auto t = Place("text", parent, x, y)->GetGameObject()->template AddComponent<engine::ui::Text>();
        t->SetText(text);
        t->SetRaycastTarget(false);
        return t;
    }
    template<class P>
    static engine::Ref<engine::text::UIText> MakeRichText(const P& parent, const std::string& text, float x, float y)
    {
        auto t = Place("rich", parent, x, y)->GetGameObject()->template AddComponent<engine::text::UIText>();
        t->SetText(text);
        t->SetRaycastTarget(false);
        return t;
    }
    template<class P> static engine::Ref<engine::ui::Slider> MakeSlider(const P& parent, float value, float x, float y)
    {
        auto slider = Place("slider", parent, x, y)->GetGameObject()->template AddComponent<engine::ui::Slider>();
        slider->SetValue(value);
        return slider;
    }
    // A button with an image (what a click hits) and a label text as its child.
    template<class P>
    engine::Ref<engine::ui::Button> MakeButton(const P& parent, const std::string& label, float x, float y)
    {
        auto rect = Place("button " + label, parent, x, y, 200, 60);
        rect->GetGameObject()->template AddComponent<engine::ui::Image>();
        auto button = rect->GetGameObject()->template AddComponent<engine::ui::Button>();
        auto text = UiWorld::MakeRect("label", rect, {0, 0}, {1, 1}, {0, 0})
                        ->GetGameObject()
                        ->template AddComponent<engine::ui::Text>();
        text->SetText(label);
        text->SetRaycastTarget(false);
        connections.push_back(button->OnClick().Connect([this, label] { clicks.push_back(label); }));
        return button;
    }
    // An input field with a background image (what a click hits), named `name`.
    template<class P>
    static engine::Ref<engine::ui::InputField> MakeField(const P& parent, const std::string& name, float x, float y)
    {
        auto rect = Place(name, parent, x, y, 400, 60);
        rect->GetGameObject()->template AddComponent<engine::ui::Image>();
        return rect->GetGameObject()->template AddComponent<engine::ui::InputField>();
    }
    // A dialog panel of 800 x 400 at the screen's centre.
    engine::Ref<engine::ui::DialogPanel> MakeDialog(const std::string& name = "dialog")
    {
        auto rect = Place(name, canvas, 960, 540, 800, 400);
        return rect->GetGameObject()->template AddComponent<engine::ui::DialogPanel>();
    }
    void Frame() { world.Tick(); }

    UiWorld world;
    engine::Ref<engine::ui::Canvas> canvas;
    engine::Ref<engine::ui::EventSystem> events;
    std::vector<std::string> clicks;
    std::vector<engine::Connection> connections;
};

} // namespace gctest
