/*
 * Feeds key changes to an engine and checks which started, performed and canceled events the input
 * actions raise, and in which order. Injected changes are handed out by the next Tick, in its
 * input step and ahead of Update. Record() connects handlers that write each event to the log, and
 * Take() returns the log and empties it, so an expectation covers only what happened since the
 * last Take(). The later tests take actions out of play from inside their own handlers, between
 * key changes and across the end of an engine.
 */
#include "engine/input/InputAction.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "InputTestSupport.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/input/Keyboard.h"
#include "tests/support/LogRecorder.h"

namespace engine::input {

// Notes each of its updates.
class UpdateNoter : public Behaviour {
public:
    // Must be set before the first Update, which uses it unchecked.
    std::vector<std::string>* log = nullptr;

protected:
    void Update() override { log->push_back("update"); }
};

namespace {

class InputActionTest : public ::testing::Test {
protected:
    // Writes "<action> <event> <value>" for each event of `action`.
    void Record(InputAction& action)
    {
        // Builds one handler per event. The text is captured as a pointer, which is fine for the
        // string literals passed below.
        auto note = [this](const char* what) {
            return [this, what](const CallbackContext& c) {
                log.push_back(c.action->Name() + " " + what + (c.pressed ? " down" : " up"));
            };
        };
        connections.push_back(action.started().Connect(note("started")));
        connections.push_back(action.performed().Connect(note("performed")));
        connections.push_back(action.canceled().Connect(note("canceled")));
    }
    // Moves the notes out and leaves an empty log in one step.
    std::vector<std::string> Take() { return std::exchange(log, {}); }

    gctest::InputWorld world;
    std::vector<std::string> log;
    // Keeps the handlers connected. As the last member it is destroyed first, so no handler is
    // left to write once the log is gone; the actions are locals of the tests and may already be
    // gone by then.
    std::vector<Connection> connections;
};

TEST_F(InputActionTest, AButtonStartsAndPerformsOnPressAndCancelsOnRelease)
{
    InputAction escape("Escape", InputActionType::Button, "<Keyboard>/escape");
    Record(escape);
    escape.Enable();
    // Holds the key down until InjectKeyUp, unlike Press, which gives both a press and a release.
    Keyboard::InjectKeyDown(Key::Escape);
    world.Tick();
    EXPECT_EQ(Take(), (std::vector<std::string> {"Escape started down", "Escape performed down"}));
    EXPECT_TRUE(escape.WasPerformedThisFrame());
    EXPECT_EQ(escape.Phase(), InputActionPhase::Performed);
    // The key is still held, but a held key is no new press: no event is raised, and
    // WasPerformedThisFrame() falls back to false.
    world.Tick();
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(escape.WasPerformedThisFrame());
    Keyboard::InjectKeyUp(Key::Escape);
    world.Tick();
    EXPECT_EQ(Take(), (std::vector<std::string> {"Escape canceled up"}));
    EXPECT_EQ(escape.Phase(), InputActionPhase::Waiting);
    // Keys it is not bound to do nothing.
    Keyboard::Press(Key::Enter);
    world.Tick(2);
    EXPECT_TRUE(Take().empty());
}

TEST_F(InputActionTest, PerformedRunsInTheInputStepBeforeUpdate)
{
    InputAction action("Tap", InputActionType::Button, "<Keyboard>/space");
    std::vector<FramePhase> phases;
    auto c = action.performed().Connect([&](const CallbackContext&) {
        phases.push_back(world.Engine().CurrentPhase());
        log.push_back("performed");
    });
    action.Enable();
    auto reader = GameObject::Create("reader")->AddComponent<UpdateNoter>();
    reader->log = &log;
    // Gets the reader's first frame out of the way; its note is dropped by Take().
    world.Tick();
    Take();
    Keyboard::Press(Key::Space);
    world.Tick();
    // Handler and behaviour write to the same log, so the order of the entries is the order within
    // the frame.
    EXPECT_EQ(Take(), (std::vector<std::string> {"performed", "update"}));
    EXPECT_EQ(phases, (std::vector<FramePhase> {FramePhase::Input}));
}

TEST_F(InputActionTest, PassThroughPerformsOnEveryChange)
{
    InputAction action("Any", InputActionType::PassThrough, "<Keyboard>/a");
    action.AddBinding("<Keyboard>/b");
    Record(action);
    action.Enable();
    // Two changes in one frame give two events, where a button would perform once. No started
    // event is raised.
    Keyboard::InjectKeyDown(Key::A);
    Keyboard::InjectKeyDown(Key::B);
    world.Tick();
    Keyboard::InjectKeyUp(Key::A);
    world.Tick();
    EXPECT_EQ(Take(), (std::vector<std::string> {"Any performed down", "Any performed down", "Any performed up"}));
    // B is still down. The "up" noted above describes the key that changed, not the action as a
    // whole.
    EXPECT_TRUE(action.IsPressed());
}

TEST_F(InputActionTest, AButtonWithTwoBindingsCancelsWhenTheLastKeyGoesUp)
{
    InputAction action("Confirm", InputActionType::Button, "<Keyboard>/enter");
    action.AddBinding("<Keyboard>/space");
    Record(action);
    action.Enable();
    Keyboard::InjectKeyDown(Key::Enter);
    world.Tick();
    // Space goes down before Enter goes up, so a bound key is held at every moment. The action
    // neither cancels nor starts again, and the log keeps its first two entries.
    Keyboard::InjectKeyDown(Key::Space);
    Keyboard::InjectKeyUp(Key::Enter);
    world.Tick();
    EXPECT_EQ(Take(), (std::vector<std::string> {"Confirm started down", "Confirm performed down"}));
    Keyboard::InjectKeyUp(Key::Space);
    world.Tick();
    EXPECT_EQ(Take(), (std::vector<std::string> {"Confirm canceled up"}));
}

TEST_F(InputActionTest, OnlyAnEnabledActionIsCalledAndDisableCancelsAHeldButton)
{
    InputAction action("Jump", InputActionType::Value, "<Keyboard>/space");
    Record(action);
    Keyboard::Press(Key::Space);
    world.Tick(2);
    EXPECT_TRUE(Take().empty());

    action.Enable();
    Keyboard::InjectKeyDown(Key::Space);
    world.Tick();
    // Raises canceled within the call, without waiting for a Tick. The real release further down
    // then finds a disabled action and adds nothing.
    action.Disable();
    EXPECT_EQ(Take(), (std::vector<std::string> {"Jump started down", "Jump performed down", "Jump canceled up"}));
    Keyboard::InjectKeyUp(Key::Space);
    world.Tick();
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(action.Enabled());
}

TEST_F(InputActionTest, AnActionEnabledWhileItsKeyIsHeldWaitsForTheNextPress)
{
    InputAction action("Hold", InputActionType::Button, "<Keyboard>/h");
    Record(action);
    Keyboard::InjectKeyDown(Key::H);
    world.Tick();
    action.Enable();
    // The state of the key is visible at once, but a press made before Enable() raises no events.
    EXPECT_TRUE(action.IsPressed());
    world.Tick();
    EXPECT_TRUE(Take().empty());
    // Released without a start: nothing to cancel.
    Keyboard::InjectKeyUp(Key::H);
    world.Tick();
    EXPECT_TRUE(Take().empty());
    Keyboard::InjectKeyDown(Key::H);
    world.Tick();
    EXPECT_EQ(Take(), (std::vector<std::string> {"Hold started down", "Hold performed down"}));
}

TEST_F(InputActionTest, DisposeDropsEveryHandlerAndRefusesAnotherEnable)
{
    gctest::LogRecorder logs;
    InputAction action("Escape", InputActionType::Button, "<Keyboard>/escape");
    Record(action);
    action.Enable();
    Keyboard::InjectKeyDown(Key::Escape);
    world.Tick();
    Take();
    action.Dispose();
    // A second Dispose() has no effect.
    action.Dispose();
    EXPECT_TRUE(action.IsDisposed());
    EXPECT_EQ(action.performed().Count(), 0u);
    // Disposing raises no cancel.
    EXPECT_TRUE(Take().empty());
    action.Enable();
    EXPECT_FALSE(action.Enabled());
    EXPECT_TRUE(logs.Contains(LogType::Error, "Input action 'Escape' is disposed and cannot be enabled."));
    // A release and then a full press, neither of which may reach the disposed action.
    Keyboard::InjectKeyUp(Key::Escape);
    Keyboard::Press(Key::Escape);
    world.Tick(3);
    EXPECT_TRUE(Take().empty());
}

// Each handler below takes its own action out of play while the action raises an event; the
// handlers after it and the events after that are never called, and nothing touches the freed
// action (the sanitized build checks).
TEST_F(InputActionTest, AHandlerMayDisposeDisableOrDestroyItsOwnAction)
{
    enum class Ending { Dispose, Disable, Destroy };
    struct Case {
        Ending ending;
        const char* during;
        std::vector<std::string> expected;
    };
    // Only Disable is followed by canceled, as the button has started and is held at that point.
    // Disposing and destroying are silent.
    const Case cases[] = {
        {Ending::Dispose, "performed", {"first performed"}},
        {Ending::Dispose, "started", {"first started"}},
        {Ending::Disable, "performed", {"first performed", "canceled"}},
        {Ending::Destroy, "performed", {"first performed"}},
        {Ending::Destroy, "started", {"first started"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.during);
        auto action = std::make_unique<InputAction>("Escape", InputActionType::Button, "<Keyboard>/escape");
        std::vector<std::string> calls;
        // The ending is copied into the handler, and so is the text, a parameter that is gone once
        // this lambda returns. The action and the call list are shared by reference.
        auto end = [&, ending = c.ending](const char* what) {
            return [&, ending, what](const CallbackContext&) {
                // Noted before the ending, because action.reset() destroys the action that holds
                // this very handler.
                calls.push_back(std::string("first ") + what);
                if (ending == Ending::Dispose)
                    action->Dispose();
                else if (ending == Ending::Disable)
                    action->Disable();
                else
                    action.reset();
            };
        };
        auto other
            = [&calls](const char* what) { return [&calls, what](const CallbackContext&) { calls.push_back(what); }; };
        const std::string during = c.during;
        // Just one event gets the ending handler. In the "performed" cases started has a plain
        // handler here, so the action reaches performed intact.
        if (during == "started")
            action->started().Add(end("started"));
        else
            action->started().Add(other("started"));
        action->started().Add(other("second started"));
        if (during == "performed")
            action->performed().Add(end("performed"));
        // Must stay silent in all cases: either the handler before it has ended the action, or the
        // action ended during started and performed is never raised.
        action->performed().Add(other("second performed"));
        action->canceled().Add(other("canceled"));
        action->Enable();
        Keyboard::InjectKeyDown(Key::Escape);
        world.Tick();
        std::erase(calls, std::string("started"));
        std::erase(calls, std::string("second started"));
        EXPECT_EQ(calls, c.expected);
        calls.clear();
        // Goes on using the key after the ending; the three frames must bring no more calls.
        Keyboard::InjectKeyUp(Key::Escape);
        Keyboard::Press(Key::Escape);
        world.Tick(3);
        EXPECT_TRUE(calls.empty());
        // Locals are destroyed in reverse order, so the call list would go before the action whose
        // handlers refer to it. Ending the action here avoids that.
        action.reset();
    }
}

TEST_F(InputActionTest, ADestroyedActionIsNeverCalledAndAHandlerMayDestroyAnother)
{
    auto first = std::make_unique<InputAction>("First", InputActionType::Button, "<Keyboard>/x");
    auto second = std::make_unique<InputAction>("Second", InputActionType::Button, "<Keyboard>/x");
    int secondCalls = 0;
    // Both actions listen to the same key and the first was enabled first, so the second is
    // destroyed while the press is still being handed out. It must be skipped.
    first->performed().Add([&](const CallbackContext&) { second.reset(); });
    second->performed().Add([&](const CallbackContext&) { ++secondCalls; });
    first->Enable();
    second->Enable();
    Keyboard::InjectKeyDown(Key::X);
    world.Tick();
    EXPECT_EQ(secondCalls, 0);
    EXPECT_FALSE(second);

    int firstCalls = 0;
    first->performed().Add([&](const CallbackContext&) { ++firstCalls; });
    Keyboard::InjectKeyUp(Key::X);
    Keyboard::InjectKeyDown(Key::X);
    // The key changes are already queued when the action goes, so the Ticks must not deliver them
    // to it.
    first.reset();
    world.Tick(3);
    EXPECT_EQ(firstCalls, 0);
}

TEST_F(InputActionTest, AnUnknownBindingIsKeptButNeverFires)
{
    gctest::LogRecorder logs;
    InputAction action("Fire", InputActionType::Button, "<Mouse>/leftButton");
    Record(action);
    action.Enable();
    // The binding stays in the list as written, although it matches no key and only causes a
    // warning.
    EXPECT_EQ(action.Bindings(), (std::vector<std::string> {"<Mouse>/leftButton"}));
    EXPECT_TRUE(logs.Contains(
        LogType::Warning, "Input action 'Fire': binding '<Mouse>/leftButton' names no keyboard control."));
    Keyboard::Press(Key::Space);
    world.Tick(2);
    EXPECT_TRUE(Take().empty());
}

TEST_F(InputActionTest, AnActionMayOutliveItsEngine)
{
    auto action = std::make_unique<InputAction>("Escape", InputActionType::Button, "<Keyboard>/escape");
    Record(*action);
    action->Enable();
    // Ending the engine also disables the action, so it keeps no tie to an engine that no longer
    // exists.
    world.DestroyEngine();
    EXPECT_FALSE(action->Enabled());
    // A new engine does not pick the action up by itself: the press below stays unheard until
    // Enable() is called again.
    gctest::InputWorld next;
    Keyboard::Press(Key::Escape);
    next.Tick(2);
    EXPECT_TRUE(Take().empty());
    // Enabled again, it listens to the engine that runs now.
    action->Enable();
    Keyboard::Press(Key::Escape);
    next.Tick(2);
    EXPECT_EQ(
        Take(), (std::vector<std::string> {"Escape started down", "Escape performed down", "Escape canceled up"}));
    // Destroyed while enabled on a running engine; the last press checks that the engine no longer
    // tries to reach it.
    action.reset();
    Keyboard::Press(Key::Escape);
    next.Tick(2);
}

} // namespace
} // namespace engine::input
