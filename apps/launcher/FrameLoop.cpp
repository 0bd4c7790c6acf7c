/*
 * Paces frames against a running deadline, `due`, and not by a fixed pause after each frame. Run
 * moves `due` one period on per frame and sleeps until it, so a short frame's spare time is slept
 * away. SetFrameRate can be called from inside a frame, since Run reads the period afresh after
 * each one.
 */
#include "apps/launcher/FrameLoop.h"

#include <algorithm>
#include <thread>

namespace launcher {

FrameLoop::Hooks FrameLoop::Hooks::System()
{
    return {[] { return Clock::now(); }, [](Clock::time_point until) { std::this_thread::sleep_until(until); }};
}

FrameLoop::FrameLoop(int frameRate, Hooks hooks) : hooks_(std::move(hooks)) { SetFrameRate(frameRate); }

void FrameLoop::SetFrameRate(int frameRate)
{
    const int rate = std::clamp(frameRate, kMinFrameRate, kMaxFrameRate);
    period_ = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
}

void FrameLoop::Run(const std::function<void(float)>& frame, const std::function<bool()>& keepRunning)
{
    Clock::time_point previousStart;
    Clock::time_point due = hooks_.now();
    bool first = true;
    while (keepRunning()) {
        const Clock::time_point start = hooks_.now();
        float dt = 0;
        if (!first) {
            dt = std::min(std::chrono::duration<float>(start - previousStart).count(), kMaxDeltaTime);
        }
        first = false;
        previousStart = start;
        frame(std::max(dt, 0.0f));

        due += period_;
        const Clock::time_point end = hooks_.now();
        // With a 100 ms period, a frame due to end at 200 but ending at 250 moves the schedule to
        // 250, so the following deadline is 350.
        if (due <= end) {
            due = end;
            continue;
        }
        hooks_.sleepUntil(due);
    }
}

} // namespace launcher
