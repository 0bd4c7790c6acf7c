#pragma once
// The per-engine coroutine scheduler (Engine::Service<Scheduler>()). It hooks FramePhase::UpdateTasks
// and, once per frame on the main thread, resumes the coroutines whose wait is over and drives the
// timers. Every resumption of a suspended coroutine happens here: completion sources, cancellations
// and operation handles only mark a waiter ready, they never resume it inside their own call. So a
// coroutine never runs in the middle of somebody else's callback, and there is exactly one place that
// knows which task tree is running (which is what lets a routine be stopped from inside itself).
//
// A pass: waiters made ready since the last pass; then the polled waits (next frame, seconds,
// wait-until) in the order they were registered; then the timers; then, again, whatever became ready
// meanwhile. A coroutine that waits again during a pass is not looked at again in the same pass,
// except when it is made ready (a completion it awaits is set in that pass).
//
// Clocks: game time and unscaled time in double precision, summed from the engine's per-frame deltas.
// Read inside a frame they already include that frame's delta, so a wait started during Update of a
// frame counts from that frame's time, as one started in its UpdateTasks does.
//
// When the engine goes, the scheduler destroys the frames of every task tree still running (their
// locals' destructors run, nothing is resumed) and cuts loose any other waiter left behind.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/async/CancellationTokenSource.h"
#include "engine/async/detail/RootState.h"
#include "engine/async/detail/SchedulerNode.h"
#include "engine/core/Connection.h"
#include "engine/core/Engine.h"

namespace engine {

class Component;

class Scheduler {
public:
    explicit Scheduler(Engine& engine);
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;
    ~Scheduler();

    // The current engine's scheduler; throws std::logic_error when there is no engine.
    static Scheduler& Current();

    Engine& GetEngine() const { return engine_; }

    // Scaled game time and unscaled time, in seconds since the scheduler was created.
    double GameTime();
    double RealTime();
    // The engine's frame number (the first Tick is frame 1; between frames, the last one).
    int Frame() const;

    // Coroutines suspended on one of this scheduler's waits (polled, parked or ready).
    std::size_t WaitingCount() const;
    // Started fire-and-forget tasks and routines that have neither finished nor been stopped.
    std::size_t RunningTaskCount() const { return roots_.size(); }
    std::size_t ActiveTimerCount() const { return timers_.Size(); }

    // The token that is cancelled when `component` is destroyed; one source per component, made on
    // first use. A component that is already destroyed gets a cancelled token.
    CancellationToken DestroyToken(Component& component);

    // Stops every routine started on the behaviour with this identity.
    void StopRoutines(const void* owner);

    // --- used by the awaiters, routines and timers of this library ---

    // Suspends `handle` on `node`. A polled node is tested by IsDue once per pass; a parked one waits
    // for Wake().
    void Park(detail::WaitNode& node, std::coroutine_handle<> handle, bool polled);
    void Wake(detail::WaitNode& node);
    void AddTimer(detail::TickNode& node);

    // A root for a driver coroutine that has not started yet; RunRoot starts it.
    std::shared_ptr<detail::RootState> CreateRoot(std::coroutine_handle<> driver);
    void RunRoot(detail::RootState& root);
    void Retire(detail::RootState& root);

private:
    void Update();
    void SyncClock();
    void DrainReady();
    void RunPolled();
    void RunTimers();
    void Resume(detail::WaitNode& node);
    void Enter(detail::RootState* root);
    void Leave(detail::RootState* root);

    struct DestroyTokenEntry {
        CancellationTokenSource source;
        Connection connection;
        bool fired = false;
    };

    Engine& engine_;
    HookId hook_ = 0;

    int clockFrame_ = 0;
    double gameTime_ = 0;
    double realTime_ = 0;

    detail::NodeList polled_;
    detail::NodeList parked_;
    detail::NodeList ready_;
    detail::NodeList timers_;

    std::list<std::shared_ptr<detail::RootState>> roots_;
    // Finished roots wait here until the next pass: their owner's liveness hooks may be the very
    // callback that finished them, so they are not dropped inside it.
    std::list<std::shared_ptr<detail::RootState>> retired_;
    detail::RootState* currentRoot_ = nullptr;

    std::unordered_map<std::uint64_t, DestroyTokenEntry> destroyTokens_;
    std::vector<std::uint64_t> firedTokens_;

    bool updating_ = false;
    bool shuttingDown_ = false;
};

} // namespace engine
