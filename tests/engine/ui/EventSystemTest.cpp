/*
 * Drives an EventSystem with made-up pointer, wheel and text input and checks which UI object
 * reacts. The fixture builds a world with one canvas and one event system; button clicks are
 * collected by name in one list and raw pointer events in another. Tests place overlapping or
 * switched-off objects, send input at pixel positions and compare the lists. They cover what lies
 * on top, what blocks or lets input through, the order of pointer events, and the selection that
 * typed text goes to.
 */
#include "engine/ui/EventSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Toggle.h"

namespace engine::ui {

// Writes down every pointer event it takes.
class PointerProbe : public Behaviour,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerEnterHandler,
                     public IPointerExitHandler {
public:
    // Shared by all probes, so a probe added with AddComponent needs no further setup. It must
    // point at a list before the first event, because Note writes through it directly.
    static inline std::vector<std::string>* record = nullptr;
    void OnPointerDown(PointerEventData&) override { Note("down"); }
    void OnPointerUp(PointerEventData&) override { Note("up"); }
    void OnPointerEnter(PointerEventData&) override { Note("enter"); }
    void OnPointerExit(PointerEventData&) override { Note("exit"); }

private:
    void Note(const std::string& what) { record->push_back(GetGameObject()->GetName() + " " + what); }
};

namespace {

using gctest::UiWorld;

// A 1920 x 1080 screen with an unscaled overlay canvas: canvas units are pixels.
class EventSystemTest : public ::testing::Test {
protected:
    // The world is made in the initializer list because the canvas and event system need it to
    // exist. The record pointer is set again for each test, as each has its own fixture and list.
    EventSystemTest() : world("1920x1080")
    {
        canvas = UiWorld::MakeCanvas("canvas");
        system = GameObject::Create("events")->AddComponent<EventSystem>();
        PointerProbe::record = &events;
    }

    // A button of 200 x 100 pixels centred at (x, y) under `parent`.
    template<class P> Ref<Button> MakeButton(const std::string& name, const P& parent, float x, float y)
    {
        // Both anchors sit in the canvas's lower left corner, so the anchored position is the same
        // as the screen pixel.
        Ref<RectTransform> rect = UiWorld::MakeRect(name, parent, {0, 0}, {0, 0}, {200, 100});
        rect->SetAnchoredPosition({x, y});
        // The Image is the graphic that a raycast hits; without one the button would have nothing
        // to be clicked on.
        rect->GetGameObject()->AddComponent<Image>();
        auto button = rect->GetGameObject()->AddComponent<Button>();
        // The name is captured by value, since the handler runs long after this call has returned.
        connections.push_back(button->OnClick().Connect([this, name] { clicks.push_back(name); }));
        return button;
    }

    // Members are destroyed from the last to the first: the connections go before the list their
    // handlers write to, and the world goes after everything else here.
    UiWorld world;
    Ref<Canvas> canvas;
    Ref<EventSystem> system;
    std::vector<std::string> clicks;
    std::vector<std::string> events;
    std::vector<Connection> connections;
};

// The buttons span x 400 to 600 and 450 to 650. At 520 both are hit and the later one wins, at 420
// there is only "under", and at (1500, 900) there is nothing.
TEST_F(EventSystemTest, AClickReachesTheTopmostButton)
{
    MakeButton("under", canvas, 500, 500);
    MakeButton("over", canvas, 550, 500);
    system->Click({520, 500});
    system->Click({420, 500});
    system->Click({1500, 900});
    EXPECT_EQ(clicks, (std::vector<std::string> {"over", "under"}));
}

// The popup is made before the normal button, so by hierarchy order alone the normal one would
// win; only the sorting order of 50 can turn that round.
TEST_F(EventSystemTest, AHigherSortingCanvasWinsOverHierarchyOrder)
{
    auto popupRect = UiWorld::MakeRect("popup layer", canvas, {0, 0}, {1, 1}, {0, 0});
    auto popup = popupRect->GetGameObject()->AddComponent<Canvas>();
    popup->SetOverrideSorting(true);
    popup->SetSortingOrder(50);
    MakeButton("popup", popupRect, 500, 500);
    MakeButton("normal", canvas, 500, 500);
    system->Click({500, 500});
    EXPECT_EQ(clicks, (std::vector<std::string> {"popup"}));
}

TEST_F(EventSystemTest, NonInteractableButtonsAndGroupsTakeNoClick)
{
    auto button = MakeButton("button", canvas, 500, 500);
    button->SetInteractable(false);
    system->Click({500, 500});
    // The button is switched back on before the group is switched off, so that each of the two is
    // tested as the only reason for the missing click.
    button->SetInteractable(true);
    auto group = button->GetGameObject()->AddComponent<CanvasGroup>();
    group->SetInteractable(false);
    system->Click({500, 500});
    EXPECT_TRUE(clicks.empty());
    group->SetInteractable(true);
    system->Click({500, 500});
    EXPECT_EQ(clicks.size(), 1u);
}

// Both buttons cover the same area and "over" comes later, so it would take the click if its group
// did not let raycasts pass.
TEST_F(EventSystemTest, AGroupThatBlocksNoRaycastsLetsTheClickThrough)
{
    MakeButton("under", canvas, 500, 500);
    auto over = MakeButton("over", canvas, 500, 500);
    over->GetGameObject()->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false);
    system->Click({500, 500});
    EXPECT_EQ(clicks, (std::vector<std::string> {"under"}));
}

// What a touch blocker over the whole screen does to a click on the button under it.
TEST_F(EventSystemTest, AFullScreenBlockerStopsClicksToWhatIsUnderIt)
{
    enum class Setup {
        OnTop,
        SortedAboveButEarlier,
        SortedBelow,
        Inactive,
        NoRaycastTarget,
        GroupLetsThrough,
        ParentGroupLetsThrough
    };
    struct Case {
        const char* name;
        Setup setup;
        bool blocks;
    };
    const Case cases[] = {
        {"later in the hierarchy", Setup::OnTop, true},
        {"earlier but on a canvas sorted above", Setup::SortedAboveButEarlier, true},
        {"later but on a canvas sorted below", Setup::SortedBelow, false},
        {"switched off", Setup::Inactive, false},
        {"not a raycast target", Setup::NoRaycastTarget, false},
        {"in a group that blocks no raycasts", Setup::GroupLetsThrough, false},
        {"under a parent group that blocks no raycasts", Setup::ParentGroupLetsThrough, false},
    };
    // Each case builds a button and a blocker on the shared canvas, clicks where both lie, and
    // takes them down again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clicks.clear();
        // In this case the button is made after the blocker. It is then later in the hierarchy, so
        // the blocker can win by its sorting order only.
        const bool earlier = c.setup == Setup::SortedAboveButEarlier;
        Ref<Button> button;
        if (!earlier)
            button = MakeButton("button", canvas, 500, 500);
        // A parent for the blocker that also fills the canvas, so a canvas or a group can be put
        // above the blocker as well as on it.
        auto holder = UiWorld::MakeRect("blocker holder", canvas, {0, 0}, {1, 1}, {0, 0});
        if (c.setup == Setup::SortedAboveButEarlier || c.setup == Setup::SortedBelow) {
            auto layer = holder->GetGameObject()->AddComponent<Canvas>();
            layer->SetOverrideSorting(true);
            // 100 lifts the blocker above the root canvas the button is on, and -1 puts it below,
            // although it comes later in the hierarchy.
            layer->SetSortingOrder(earlier ? 100 : -1);
        }
        if (c.setup == Setup::ParentGroupLetsThrough)
            holder->GetGameObject()->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false);
        auto blocker = UiWorld::MakeRect("blocker", holder, {0, 0}, {1, 1}, {0, 0});
        auto image = blocker->GetGameObject()->AddComponent<Image>();
        if (c.setup == Setup::Inactive)
            blocker->GetGameObject()->SetActive(false);
        if (c.setup == Setup::NoRaycastTarget)
            image->SetRaycastTarget(false);
        if (c.setup == Setup::GroupLetsThrough)
            blocker->GetGameObject()->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false);
        if (earlier)
            button = MakeButton("button", canvas, 500, 500);

        system->Click({500, 500});
        EXPECT_EQ(clicks.empty(), c.blocks);
        // Asking the raycast as well shows that a missing click is due to the blocker being on
        // top, not to some other cause.
        EXPECT_EQ(EventSystem::RaycastTop({500, 500}) == blocker->GetGameObject(), c.blocks);
        // No frame runs between the cases, so a delayed destroy would leave this blocker and
        // button in the way of the next case.
        Object::DestroyImmediate(holder->GetGameObject().Get());
        Object::DestroyImmediate(button->GetGameObject().Get());
    }
}

// The first event system stays current until it is disabled, then the second takes over. Once that
// one is destroyed there is none, because the first is still disabled. The click is sent to the
// disabled one, right on a button.
TEST_F(EventSystemTest, ADisabledEventSystemIgnoresInputAndCurrentMovesOn)
{
    MakeButton("button", canvas, 500, 500);
    auto second = GameObject::Create("events 2")->AddComponent<EventSystem>();
    EXPECT_EQ(EventSystem::Current(), system);
    system->SetEnabled(false);
    EXPECT_EQ(EventSystem::Current(), second);
    system->Click({500, 500});
    EXPECT_TRUE(clicks.empty());
    Object::DestroyImmediate(second->GetGameObject().Get());
    EXPECT_FALSE(EventSystem::Current());
}

// The pointer leaves before the release, so "exit" comes ahead of "up". The button that was
// pressed still gets the "up" although the pointer is now at x = 1500, but it counts as no click.
TEST_F(EventSystemTest, PointerEventsInOrderAndAReleaseElsewhereIsNoClick)
{
    auto button = MakeButton("button", canvas, 500, 500);
    button->GetGameObject()->AddComponent<PointerProbe>();
    system->PointerMove({500, 500});
    system->PointerDown({500, 500});
    system->PointerMove({1500, 500});
    system->PointerUp({1500, 500});
    EXPECT_EQ(events, (std::vector<std::string> {"button enter", "button down", "button exit", "button up"}));
    EXPECT_TRUE(clicks.empty());
}

// Destroy takes effect with the frame, so the tick is needed to have the button gone before the
// release. The press comes without a move before it, which is why no "enter" is recorded, and
// nothing may follow the "down".
TEST_F(EventSystemTest, AButtonDestroyedBetweenPressAndReleaseIsLeftAlone)
{
    auto button = MakeButton("button", canvas, 500, 500);
    button->GetGameObject()->AddComponent<PointerProbe>();
    system->PointerDown({500, 500});
    Object::Destroy(button->GetGameObject().Get());
    world.Tick();
    system->PointerUp({500, 500});
    EXPECT_EQ(events, (std::vector<std::string> {"button down"}));
    EXPECT_TRUE(clicks.empty());
}

TEST_F(EventSystemTest, TogglesFlipAndInputFieldsTakeTextAndSubmit)
{
    auto toggleRect = UiWorld::MakeRect("toggle", canvas, {0, 0}, {0, 0}, {100, 100});
    toggleRect->SetAnchoredPosition({100, 100});
    toggleRect->GetGameObject()->AddComponent<Image>();
    auto toggle = toggleRect->GetGameObject()->AddComponent<Toggle>();
    std::vector<bool> changes;
    auto c1 = toggle->OnValueChanged().Connect([&](bool on) { changes.push_back(on); });
    system->Click({100, 100});
    // The toggle starts switched on, so the first click turns it off and reports a single false.
    EXPECT_FALSE(toggle->IsOn());
    EXPECT_EQ(changes, (std::vector<bool> {false}));

    auto fieldRect = UiWorld::MakeRect("field", canvas, {0, 0}, {0, 0}, {300, 60});
    fieldRect->SetAnchoredPosition({800, 100});
    fieldRect->GetGameObject()->AddComponent<Image>();
    auto field = fieldRect->GetGameObject()->AddComponent<InputField>();
    field->SetCharacterLimit(5);
    std::vector<std::string> submitted;
    auto c2 = field->SubmitEvent().Connect([&](const std::string& text) { submitted.push_back(text); });
    // The click selects the field, and it has to come first: the text and the submit are sent to
    // the system, which passes them to what is selected.
    system->Click({800, 100});
    EXPECT_EQ(system->CurrentSelectedGameObject(), field->GetGameObject());
    // With the limit of 5, only "hello" is kept of the eleven characters.
    system->TypeText("hello world");
    system->Submit();
    EXPECT_EQ(submitted, (std::vector<std::string> {"hello"}));
}

// The content is 1000 tall in a view of 200, which leaves 800 to scroll; position 1 is the top and
// 0 the bottom. A turn of -4 at sensitivity 10 moves 40, so the position becomes 1 - 40 / 800 =
// 0.95. A turn of -1000 would move 10000 but stops at the end.
TEST_F(EventSystemTest, TheWheelScrollsByTheSensitivity)
{
    auto view = UiWorld::MakeRect("view", canvas, {0, 0}, {0, 0}, {400, 200}, {0, 0});
    view->GetGameObject()->AddComponent<Image>();
    auto content = UiWorld::MakeRect("content", view, {0, 1}, {1, 1}, {0, 1000}, {0, 1});
    auto scroll = view->GetGameObject()->AddComponent<ScrollRect>();
    scroll->SetContent(content);
    scroll->SetHorizontal(false);
    scroll->SetScrollSensitivity(10);
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 1, 1e-4);
    // A wheel turn towards the player (negative) moves the content up, showing what lies below.
    system->Scroll({100, 100}, {0, -4});
    EXPECT_NEAR(content->AnchoredPosition().y, 40, 1e-4);
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 1 - 40.0f / 800, 1e-4);
    system->Scroll({100, 100}, {0, -1000});
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 0, 1e-4);
    // Half of the 800 is 400, counted from the top.
    scroll->SetNormalizedPosition({0, 0.5f});
    EXPECT_NEAR(content->AnchoredPosition().y, 400, 1e-3);
}

} // namespace
} // namespace engine::ui
