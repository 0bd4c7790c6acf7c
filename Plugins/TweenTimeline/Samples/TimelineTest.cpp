/*
 * Drives a timeline by hand: Start plays it and subscribes to the callback component, and Update
 * turns key presses into calls on the sequence that the timeline currently holds.
 */
#include "Plugins/TweenTimeline/Samples/TimelineTest.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/input/Keyboard.h"

GC_REGISTER_COMPONENT(Kestro::Sample::TimelineTest)

namespace Kestro::Sample {

using engine::input::Key;
using engine::input::Keyboard;

void TimelineTest::RegisterFields(engine::FieldTable<TimelineTest>& table)
{
    table.Field("timeline", &TimelineTest::timeline).Field("callback", &TimelineTest::callback);
}

void TimelineTest::Start()
{
    if (TweenTimeline* t = timeline.Get()) {
        if (auto sequence = t->Play())
            sequence->SetLoops(-1);
    } else {
        engine::Log::Warning("TimelineTest on '" + GetGameObject()->GetName() + "' has no timeline to play.");
    }
    if (TweenCallback* c = callback.Get())
        callbackConnection_ = c->onCallback.Connect([] { engine::Log::Info("Callback triggered!"); });
}

void TimelineTest::Update()
{
    TweenTimeline* t = timeline.Get();
    if (!t)
        return;
    if (Keyboard::WasPressedThisFrame(Key::R)) {
        // The sequence is fetched from the timeline at each key press because a kill clears it
        // there. With none held, R has no effect and does not build a new one.
        if (const auto& sequence = t->Sequence())
            sequence->Restart(true);
    }
    if (Keyboard::WasPressedThisFrame(Key::Space)) {
        if (const auto& sequence = t->Sequence())
            sequence->TogglePause();
    }
}

} // namespace Kestro::Sample
