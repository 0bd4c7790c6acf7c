/*
 * Checks how control path strings map to keys and how injected key events turn into per-frame
 * state. The key tests call the mapping functions directly and need no engine. The keyboard tests
 * inject events through the static Keyboard calls, tick an engine by hand and read the pressed,
 * released and held state back. An injection has to be followed by a tick before its effect can be
 * seen.
 */
#include "engine/input/Keyboard.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "InputTestSupport.h"
#include "engine/input/Key.h"

namespace engine::input {
namespace {

TEST(KeyTest, ControlPathsNameTheirKeys)
{
    struct Case {
        const char* path;
        std::optional<Key> key;
    };
    // The rows without a key sit close to valid ones: "escapee" starts with a valid name and "f13"
    // follows f12, so a prefix match or an open number range would fail here. "<Gamepad>/a" shows
    // that the device part counts too.
    const Case cases[] = {
        {"<Keyboard>/escape", Key::Escape},
        {"<Keyboard>/enter", Key::Enter},
        {"<Keyboard>/space", Key::Space},
        {"<Keyboard>/upArrow", Key::Up},
        {"<Keyboard>/rightArrow", Key::Right},
        {"<Keyboard>/a", Key::A},
        {"<Keyboard>/z", Key::Z},
        {"<Keyboard>/0", Key::Digit0},
        {"<Keyboard>/1", Key::Digit1},
        {"<Keyboard>/f1", Key::F1},
        {"<Keyboard>/f12", Key::F12},
        // Authored bindings differ in case.
        {"<keyboard>/Escape", Key::Escape},
        {"<Keyboard>/UPARROW", Key::Up},
        {"", std::nullopt},
        {"escape", std::nullopt},
        {"<Keyboard>/", std::nullopt},
        {"<Keyboard>/escapee", std::nullopt},
        {"<Keyboard>/f13", std::nullopt},
        {"<Keyboard>/10", std::nullopt},
        {"<Mouse>/leftButton", std::nullopt},
        {"<Gamepad>/a", std::nullopt},
        {"<Keyboard>escape", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyFromControlPath(c.path), c.key) << c.path;
}

TEST(KeyTest, EveryKeyRoundTripsThroughItsPath)
{
    // The cast relies on the Key values running from 0 to kKeyCount - 1 without gaps.
    for (int i = 0; i < kKeyCount; ++i) {
        auto key = static_cast<Key>(i);
        EXPECT_EQ(KeyFromControlPath(ControlPathOf(key)), key) << ControlPathOf(key);
    }
}

class KeyboardTest : public ::testing::Test {
protected:
    // The state after each of `frames` ticks: "P" pressed this frame, "R" released, "D" held.
    std::vector<std::string> Trace(Key key, int frames)
    {
        std::vector<std::string> out;
        for (int i = 0; i < frames; ++i) {
            // The tick comes before the reads, so the first entry is the state after one frame,
            // not the state at the call.
            world.Tick();
            std::string s;
            if (Keyboard::WasPressedThisFrame(key))
                s += "P";
            if (Keyboard::WasReleasedThisFrame(key))
                s += "R";
            if (Keyboard::IsPressed(key))
                s += "D";
            out.push_back(s);
        }
        return out;
    }

    gctest::InputWorld world;
};

TEST_F(KeyboardTest, AnInjectedKeyChangesInTheNextInputStep)
{
    Keyboard::InjectKeyDown(Key::A);
    EXPECT_FALSE(Keyboard::IsPressed(Key::A));
    EXPECT_EQ(Trace(Key::A, 2), (std::vector<std::string> {"PD", "D"}));
    Keyboard::InjectKeyUp(Key::A);
    EXPECT_EQ(Trace(Key::A, 2), (std::vector<std::string> {"R", ""}));
}

TEST_F(KeyboardTest, ATapIsDownForOneFrame)
{
    Keyboard::Press(Key::Space);
    EXPECT_EQ(Trace(Key::Space, 3), (std::vector<std::string> {"PD", "R", ""}));
}

TEST_F(KeyboardTest, ADownAndUpInjectedTogetherAreNotLost)
{
    Keyboard::InjectKeyDown(Key::R);
    Keyboard::InjectKeyUp(Key::R);
    // Both events wait before the same tick, yet one key takes one change per frame: down in the
    // first, up in the second.
    EXPECT_EQ(Trace(Key::R, 3), (std::vector<std::string> {"PD", "R", ""}));
}

TEST_F(KeyboardTest, TwoTapsBeforeAFrameAreTwoPresses)
{
    Keyboard::Press(Key::Enter);
    Keyboard::Press(Key::Enter);
    // Four queued events need four frames; the fifth shows that nothing is left over.
    EXPECT_EQ(Trace(Key::Enter, 5), (std::vector<std::string> {"PD", "R", "PD", "R", ""}));
}

TEST_F(KeyboardTest, KeysAreIndependentAndRepeatedDownsDoNotRepress)
{
    Keyboard::InjectKeyDown(Key::A);
    Keyboard::InjectKeyDown(Key::B);
    world.Tick();
    EXPECT_TRUE(Keyboard::WasPressedThisFrame(Key::A));
    EXPECT_TRUE(Keyboard::WasPressedThisFrame(Key::B));
    // A is still held from the last tick, so this second down must not count as a new press.
    Keyboard::InjectKeyDown(Key::A);
    Keyboard::InjectKeyUp(Key::B);
    world.Tick();
    EXPECT_FALSE(Keyboard::WasPressedThisFrame(Key::A));
    EXPECT_TRUE(Keyboard::IsPressed(Key::A));
    EXPECT_TRUE(Keyboard::WasReleasedThisFrame(Key::B));
    EXPECT_FALSE(Keyboard::IsPressed(Key::B));
}

TEST_F(KeyboardTest, EachEngineHasItsOwnKeyboard)
{
    Keyboard::InjectKeyDown(Key::A);
    world.Tick();
    world.DestroyEngine();
    EXPECT_THROW(Keyboard::IsPressed(Key::A), std::logic_error);
    gctest::InputWorld second;
    // A was held when the first engine went away, so false here shows that no key state outlives
    // its engine.
    EXPECT_FALSE(Keyboard::IsPressed(Key::A));
}

} // namespace
} // namespace engine::input
