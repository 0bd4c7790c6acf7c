/*
 * Runs the engine's lifetime and its frame loop. Construction claims the process-wide slot before
 * building the world and scenes, and destruction gives it up last, so code called in between can
 * still reach the engine. A tick updates the clock, runs posted work, then alternates the world's
 * own work with the hooks of each phase, and ends with pending loads and destruction. Posted work
 * is the part guarded by a mutex; a quit requested inside a frame is held in a flag until that
 * frame is over.
 */
#include "engine/core/Engine.h"

#include <atomic>
#include <stdexcept>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/RuntimeInitialize.h"
#include "engine/core/SceneManager.h"
#include "engine/core/detail/World.h"

namespace engine {
namespace {

std::atomic<Engine*> current {nullptr};

// Logs what the callable throws, so one failing hook or work item does not keep the others from
// running.
template<class F> void Guarded(F&& f)
{
    try {
        f();
    } catch (...) {
        Log::Exception(std::current_exception());
    }
}

} // namespace

Engine::Engine(EngineOptions opts) : options_(std::move(opts)), mainThread_(std::this_thread::get_id())
{
    Engine* expected = nullptr;
    // Check and claim are one atomic step, so of two engines constructed at the same time only one
    // gets through.
    if (!current.compare_exchange_strong(expected, this))
        throw std::logic_error("An engine is already running; only one may exist at a time.");
    Log::SetEcho(options_.echoLog);
    start_ = std::chrono::steady_clock::now();
    world_ = std::make_unique<detail::World>(*this);
    scenes_ = std::make_unique<SceneManager>(*this, options_.initialSceneName);
    RuntimeInitialize::RunAll();
}

Engine::~Engine()
{
    // Objects go first, while services, scenes and Current() still work for their destruction
    // callbacks.
    world_->DestroyEverything();
    for (auto& list : hooks_)
        list.clear();
    // Services go in reverse order of creation; one may still look up the others while it goes.
    while (!services_.empty()) {
        // Taken out of the list before it is destroyed. The loop tests the list again each time,
        // so a service created by another's destructor is destroyed as well.
        auto service = std::move(services_.back());
        services_.pop_back();
        for (auto it = serviceIndex_.begin(); it != serviceIndex_.end(); ++it) {
            // The index is keyed by type, which the base class does not know, so the entry is
            // found by address.
            if (it->second == service->Address()) {
                serviceIndex_.erase(it);
                break;
            }
        }
        service.reset();
    }
    scenes_.reset();
    world_.reset();
    current = nullptr;
}

Engine& Engine::Current()
{
    Engine* e = current.load();
    if (!e)
        throw std::logic_error("No engine is running.");
    return *e;
}

bool Engine::HasCurrent() { return current.load() != nullptr; }

SceneManager& Engine::Scenes() { return *scenes_; }

HookId Engine::AddFrameHook(FramePhase phase, std::function<void()> hook)
{
    // Ids start at 1, so 0 never names a hook.
    HookId id = ++lastHook_;
    hooks_[static_cast<int>(phase)].push_back(std::make_shared<Hook>(Hook {id, std::move(hook)}));
    return id;
}

// The flag reaches a snapshot that RunHooks may be walking, since both lists share the Hook;
// erasing alone would not stop the call. An unknown id changes nothing.
void Engine::RemoveFrameHook(HookId id)
{
    for (auto& list : hooks_) {
        auto it = std::find_if(list.begin(), list.end(), [id](const auto& h) { return h->id == id; });
        if (it == list.end())
            continue;
        (*it)->removed = true;
        list.erase(it);
        return;
    }
}

void Engine::RunHooks(FramePhase phase)
{
    phase_ = phase;
    auto& list = hooks_[static_cast<int>(phase)];
    if (list.empty())
        return;
    // Hooks may add or remove hooks while they run. One added to this phase is first called the
    // next time the phase runs.
    auto snapshot = list;
    for (auto& hook : snapshot)
        if (!hook->removed)
            Guarded(hook->fn);
}

void Engine::Post(std::function<void()> work)
{
    if (!work)
        return;
    std::lock_guard lock(postMutex_);
    posted_.push_back(std::move(work));
}

bool Engine::RunPosted()
{
    std::vector<std::function<void()>> work;
    {
        std::lock_guard lock(postMutex_);
        // Swapped out under the lock and run without it, so work can call Post without
        // deadlocking.
        work.swap(posted_);
    }
    for (auto& w : work)
        Guarded(w);
    return !work.empty();
}

// Ends only when a round finds the queue empty, so work that always posts itself again would keep
// it running.
void Engine::Pump()
{
    while (RunPosted()) { }
}

void Engine::Tick(float dt)
{
    if (inFrame_)
        throw std::logic_error("Engine::Tick is not re-entrant.");
    // Written as a negated comparison so that NaN also becomes 0.
    if (!(dt > 0))
        dt = 0;
    inFrame_ = true;
    // Clears the flag even when an exception leaves the frame; otherwise every later Tick would be
    // refused.
    struct FrameEnd {
        bool& flag;
        ~FrameEnd() { flag = false; }
    } frameEnd {inFrame_};

    ++frameCount_;
    unscaledDeltaTime_ = dt;
    // With dt 0.02 and scale 0.5, scaled time advances by 0.01 and unscaled time by 0.02.
    deltaTime_ = dt * timeScale_;
    time_ += deltaTime_;
    unscaledTime_ += dt;
    tickedRealtime_ += dt;

    // Work posted before the frame; what it posts waits for the next one.
    RunPosted();
    RunHooks(FramePhase::Input);
    phase_ = FramePhase::Start;
    world_->RunStarts();
    RunHooks(FramePhase::Start);
    phase_ = FramePhase::Update;
    world_->RunUpdates();
    RunHooks(FramePhase::Update);
    RunHooks(FramePhase::UpdateTasks);
    RunHooks(FramePhase::Animation);
    phase_ = FramePhase::LateUpdate;
    world_->RunLateUpdates();
    RunHooks(FramePhase::LateUpdate);
    phase_ = FramePhase::Gui;
    world_->RunGui();
    RunHooks(FramePhase::Gui);
    RunHooks(FramePhase::Render);
    RunHooks(FramePhase::EndOfFrame);
    // What the end of the frame asks for (a load from an OnDestroy, objects destroyed by the load's
    // hooks) is still carried out in this frame, in a bounded number of rounds.
    for (int round = 0; round < kEndOfFrameRounds; ++round) {
        scenes_->RunPendingLoad();
        world_->FlushDestroyQueue();
        if (!scenes_->IsLoadPending() && !world_->HasQueuedDestroy())
            break;
    }
    world_->Compact();
    // Cleared before the guard does it, so quit handlers run below already count as between
    // frames.
    inFrame_ = false;
    if (quitRequested_)
        CarryOutQuit();
}

void Engine::Quit()
{
    if (quitting_)
        return;
    // Asked for during a frame, the quit waits for the frame's end, so the rest of the frame still
    // sees the managers it expects.
    if (inFrame_) {
        quitRequested_ = true;
        return;
    }
    CarryOutQuit();
}

void Engine::CarryOutQuit()
{
    if (quitting_)
        return;
    quitRequested_ = false;
    // Set before the broadcast, so a handler that calls Quit returns at once.
    quitting_ = true;
    world_->BroadcastQuit();
    // Saved after the broadcast, so preferences changed by quit handlers are included.
    detail::SavePlayerPrefsIfLoaded(*this);
    Application::RecordQuitRequest();
}

void Engine::SetPaused(bool paused)
{
    if (paused_ == paused)
        return;
    // Stored first, so handlers that ask IsPaused get the new state.
    paused_ = paused;
    world_->BroadcastPause(paused);
}

double Engine::RealtimeSinceStartup() const
{
    if (options_.realtimeFromTicks)
        return tickedRealtime_;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void Engine::SetTimeScale(float scale)
{
    // The negated test also refuses NaN. Zero is allowed and stops scaled time, and a new scale
    // takes effect at the next Tick.
    if (!(scale >= 0)) {
        Log::Error("Time scale must be zero or positive.");
        return;
    }
    timeScale_ = scale;
}

} // namespace engine
