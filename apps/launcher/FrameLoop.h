#pragma once
// The launcher's real-time loop: one frame per period of the target frame rate, sleeping in
// between, so a launcher that waits on the network costs next to no CPU. The clock and the sleep
// are hooks, so tests drive the loop with a clock of their own and never sleep.
#include <chrono>
#include <functional>

namespace launcher {

class FrameLoop {
public:
    using Clock = std::chrono::steady_clock;

    struct Hooks {
        std::function<Clock::time_point()> now;
        std::function<void(Clock::time_point)> sleepUntil;
        // The steady clock and a thread sleep.
        static Hooks System();
    };

    // A frame's delta never exceeds this, so a stop in a debugger or a suspended machine does not
    // hand the game one huge step.
    static constexpr float kMaxDeltaTime = 1.0f / 3.0f;
    static constexpr int kMinFrameRate = 1;
    static constexpr int kMaxFrameRate = 1000;

    // `frameRate` is clamped to [kMinFrameRate, kMaxFrameRate].
    explicit FrameLoop(int frameRate, Hooks hooks = Hooks::System());

    void SetFrameRate(int frameRate);
    Clock::duration FramePeriod() const { return period_; }

    // Runs frames while `keepRunning()` holds (asked before every frame). Each frame gets the
    // real time since the previous frame began (0 for the first), then the loop sleeps until the
    // next frame is due. A frame that overruns its period is followed at once by the next, and
    // the schedule restarts from there: late frames are not made up by a burst.
    void Run(const std::function<void(float)>& frame, const std::function<bool()>& keepRunning);

private:
    Hooks hooks_;
    Clock::duration period_ {};
};

} // namespace launcher
