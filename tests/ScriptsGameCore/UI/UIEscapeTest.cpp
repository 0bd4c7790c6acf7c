/*
 * Checks which open view a press of Escape closes, and when a press is ignored. Each test opens
 * views by name in a fresh world, presses the key through the simulated keyboard, and reads the
 * outcome from the journal and from what the manager still holds. The journal is static and shared
 * by the views, so it is cleared after the opening where only the effects of the key should count.
 */
#include <gtest/gtest.h>

#include "UITestWorld.h"
#include "engine/core/Time.h"

namespace GameCore::testing {
namespace {

using engine::LogType;

// Which open view the Escape key closes, given what is open (in order) and how.
TEST(UIEscapeTest, TheKeyGoesToTheTopmostViewThatTakesIt)
{
    const struct {
        const char* name;
        std::vector<std::string> open;
        const char* closed; // "" for none
        bool refuseEscapeOnLast = false;
    } rows[] = {
        {"the top of the normal stack", {"A", "B"}, "B"},
        {"a popup above the normal views", {"A", "Popup"}, "Popup"},
        {"a popup without the key passes it to the normal view", {"A", "PopupNoEscape"}, "A"},
        {"a popup that refuses it passes it on", {"A", "Popup"}, "A", true},
        {"the later of two popups", {"Popup", "PopupNoEscape"}, "Popup"},
        {"the top layer never takes it", {"A", "Top"}, "A"},
        {"a normal view without the key lets a hidden one below take it", {"A", "NoEscape"}, "A"},
        {"nothing takes it", {"NoEscape", "Top"}, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        UITestWorld world;
        UIManager& manager = world.Manager();
        engine::Ref<RecordingView> last;
        for (const auto& name : row.open)
            last = world.Open(name);
        // Refusal is set on the open instance, so the same preset can appear in one row taking the
        // key and in another passing it on.
        if (row.refuseEscapeOnLast)
            last->RefuseEscape();
        ClearJournal();
        world.PressEscape();
        const std::vector<std::string> expected
            = *row.closed ? std::vector<std::string> {std::string(row.closed) + ".OnClose"} : std::vector<std::string> {};
        std::vector<std::string> closes;
        // Only closings are compared, since closing the top view may also write entries for the
        // view below it.
        for (const auto& entry : Journal())
            if (entry.ends_with(".OnClose"))
                closes.push_back(entry);
        EXPECT_EQ(closes, expected);
        if (*row.closed) {
            EXPECT_FALSE(manager.GetView(row.closed));
        }
    }
}

TEST(UIEscapeTest, AnAnimatingPopupConsumesTheKeyWithoutClosing)
{
    UITestWorld world;
    UIManager& manager = world.Manager();
    world.Open("A");
    auto popup = world.Open("PopupAnimated");
    ASSERT_TRUE(popup->IsAnimating());
    ClearJournal();
    world.PressEscape();
    EXPECT_TRUE(Journal().empty()) << "neither the popup nor the view below closes";
    EXPECT_TRUE(manager.GetView("A"));
    // Lets the enter animation finish; the 1.1 s after the next press do the same for the exit
    // animation. The journal is not cleared in between, so its single entry also shows that the
    // first press closed nothing.
    world.Run(2.1f);
    EXPECT_FALSE(popup->IsAnimating());
    world.PressEscape();
    world.Run(1.1f);
    EXPECT_EQ(Journal(), (std::vector<std::string> {"PopupAnimated.OnClose"}));
}

// Presses closer than 0.3 seconds of unscaled time to the last accepted one are dropped, whatever
// the time scale.
TEST(UIEscapeTest, PressesAreDebouncedOnUnscaledTime)
{
    UITestWorld world;
    UIManager& manager = world.Manager();
    world.Open("A");
    world.Open("B");
    world.Open("C");
    // Stops game time while the frames go on, so a debounce measured in scaled time would never
    // let a second press through.
    engine::Time::SetTimeScale(0);
    world.Run(0.5f);
    gctest::LogRecorder log;
    world.PressEscape();
    EXPECT_FALSE(manager.GetView("C"));
    world.Run(0.1f);
    world.PressEscape();
    EXPECT_TRUE(manager.GetView("B")) << "too soon";
    EXPECT_TRUE(log.Contains(LogType::Log, "Ignore ESC press: too soon"));
    world.Run(0.1f);
    world.PressEscape();
    EXPECT_TRUE(manager.GetView("B")) << "the window counts from the last accepted press";
    // Each press takes 2 frames and each wait 6, so the presses come about 0.13, 0.27 and 0.4 s
    // after the accepted one. The last passes, although only 0.13 s separate it from a dropped
    // press.
    world.Run(0.1f);
    world.PressEscape();
    EXPECT_FALSE(manager.GetView("B"));
}

TEST(UIEscapeTest, EscapeCanBeSwitchedOff)
{
    UITestWorld world;
    UIManager& manager = world.Manager();
    world.Open("A");
    manager.SetIsEscapeKeyEnabled(false);
    world.Run(0.5f);
    world.PressEscape();
    EXPECT_TRUE(manager.GetView("A"));
    manager.SetIsEscapeKeyEnabled(true);
    // This comes just two frames after the ignored press, so a press made while the key is off
    // must not start the debounce window.
    world.PressEscape();
    EXPECT_FALSE(manager.GetView("A"));
}

TEST(UIEscapeTest, ADestroyedManagerNoLongerListens)
{
    UITestWorld world;
    UIManager& manager = world.Manager();
    world.Open("A");
    engine::Object::Destroy(manager.GetGameObject().Get());
    // Destruction takes effect during the tick, so the press below meets a manager that is gone.
    world.Tick();
    gctest::LogRecorder log;
    world.Run(0.5f);
    world.PressEscape();
    EXPECT_EQ(log.Count(LogType::Exception), 0);
    EXPECT_EQ(log.Count(LogType::Error), 0);
}

} // namespace
} // namespace GameCore::testing
