#pragma once
// A loop timer: calls its callback every `interval` seconds of game time (scaled, the default) or of
// unscaled time, from the scheduler's pass (FramePhase::UpdateTasks) of the frame in which the interval
// is reached. A frame longer than the interval fires once, not once per interval missed (no bursts
// after a hitch); the phase is kept, so the next firing stays on the interval grid.
//
// Start() begins a run from zero; when `fireAtStart` is set, the callback is also called once at that
// moment, inside Start(). Stop() ends the run; Restart() is Stop() then Start(), so it resets the
// elapsed time (and fires again at start if so set, except when the callback itself restarts it:
// the start-of-run firing never re-enters the callback that caused it). The callback runs as code
// of the owner (RunningCode.h). A timer with an owner component stops for good
// when the owner is destroyed and cannot be started after that. Destroying the timer stops it; so does
// the destruction of the engine whose scheduler drives it (a later Start() attaches it to the current
// engine). The callback may stop, restart or destroy the timer itself.
//
// The callback is a std::function; an engine Delegate<void()> converts to it (and, bound to an
// engine Object, does nothing once that object is destroyed). Main thread only.
#include <functional>
#include <memory>

namespace engine {

class Component;

namespace detail {
class TimerNode;
}

struct TimerOptions {
    bool fireAtStart = false;
    // Unscaled time instead of game time.
    bool useRealTime = false;
    Component* owner = nullptr;
};

class Timer {
public:
    // An interval that is not a number, or not above zero, is refused with std::invalid_argument;
    // an empty callback likewise.
    Timer(float intervalSeconds, std::function<void()> callback, TimerOptions options = {});
    Timer(Timer&&) noexcept;
    Timer& operator=(Timer&&) noexcept;
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    ~Timer();

    // Nothing when already running. Throws std::logic_error when there is no engine.
    void Start();
    void Stop();
    void Restart();

    bool IsRunning() const;
    float Interval() const;
    // Takes effect from the next firing on; refused like the constructor's.
    void SetInterval(float intervalSeconds);
    // Seconds since the run started or the timer last fired (0 when not running).
    float Elapsed() const;
    // Firings since the timer was made, the one at start included.
    int FireCount() const;

private:
    std::unique_ptr<detail::TimerNode> node_;
};

} // namespace engine
