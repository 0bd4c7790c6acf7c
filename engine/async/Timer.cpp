#include "engine/async/Timer.h"

#include <cmath>
#include <stdexcept>
#include <utility>

#include "engine/async/Scheduler.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/RunningCode.h"

namespace engine {

namespace detail {

class TimerNode final : public TickNode {
public:
    TimerNode(double interval, std::function<void()> callback, TimerOptions options)
        : interval_(interval),
          callback_(std::make_shared<std::function<void()>>(std::move(callback))),
          fireAtStart_(options.fireAtStart),
          realtime_(options.useRealTime),
          hasOwner_(options.owner != nullptr),
          owner_(options.owner)
    {
        if (options.owner && !options.owner->IsDestroyed())
            ownerConnection_ = options.owner->OnDestroyed([this] { Stop(); });
    }

    void Start()
    {
        if (IsLinked() || OwnerGone())
            return;
        scheduler_ = &Scheduler::Current();
        runStart_ = Clock();
        nextFire_ = runStart_ + interval_;
        scheduler_->AddTimer(*this);
        // A callback that restarts its own timer does not hear the start-of-run firing again: that
        // would recurse for as long as it keeps restarting.
        if (fireAtStart_ && !*firing_)
            Fire();
    }

    // Forgets the scheduler too: a stopped timer is not told when its scheduler goes, so it finds the
    // current one again at its next Start().
    void Stop()
    {
        Unlink();
        scheduler_ = nullptr;
    }

    void OnFrame(Scheduler& scheduler) override
    {
        if (OwnerGone()) {
            Stop();
            return;
        }
        scheduler_ = &scheduler;
        double now = Clock();
        if (now < nextFire_)
            return;
        runStart_ = nextFire_;
        // Skip whole intervals a long frame stepped over, keeping the phase.
        double missed = std::floor((now - nextFire_) / interval_);
        runStart_ += missed * interval_;
        nextFire_ = runStart_ + interval_;
        Fire();
    }

    double Interval() const { return interval_; }
    void SetInterval(double interval)
    {
        interval_ = interval;
        nextFire_ = runStart_ + interval_;
    }
    double Elapsed() const
    {
        if (!IsLinked() || !scheduler_)
            return 0;
        return Clock() - runStart_;
    }
    int FireCount() const { return fireCount_; }

    void OnSchedulerGone() override { scheduler_ = nullptr; }

private:
    bool OwnerGone() const { return hasOwner_ && !owner_; }

    double Clock() const { return realtime_ ? scheduler_->RealTime() : scheduler_->GameTime(); }

    // Last thing done on the node: the callback may destroy the timer.
    void Fire()
    {
        ++fireCount_;
        auto callback = callback_;
        // Both outlive the node when the callback destroys the timer.
        auto firing = firing_;
        RunningCode running(owner_.Get());
        *firing = true;
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset {*firing};
        (*callback)();
    }

    double interval_;
    std::shared_ptr<std::function<void()>> callback_;
    std::shared_ptr<bool> firing_ = std::make_shared<bool>(false);
    bool fireAtStart_;
    bool realtime_;
    bool hasOwner_;
    Ref<Component> owner_;
    Connection ownerConnection_;
    Scheduler* scheduler_ = nullptr;
    double runStart_ = 0;
    double nextFire_ = 0;
    int fireCount_ = 0;
};

} // namespace detail

namespace {

double CheckedInterval(float seconds)
{
    if (std::isnan(seconds) || seconds <= 0)
        throw std::invalid_argument("Timer: the interval must be a number of seconds above zero");
    return seconds;
}

} // namespace

Timer::Timer(float intervalSeconds, std::function<void()> callback, TimerOptions options)
{
    double interval = CheckedInterval(intervalSeconds);
    if (!callback)
        throw std::invalid_argument("Timer: the callback is empty");
    node_ = std::make_unique<detail::TimerNode>(interval, std::move(callback), options);
}

Timer::Timer(Timer&&) noexcept = default;
Timer& Timer::operator=(Timer&&) noexcept = default;
Timer::~Timer() = default;

void Timer::Start()
{
    if (node_)
        node_->Start();
}

void Timer::Stop()
{
    if (node_)
        node_->Stop();
}

void Timer::Restart()
{
    Stop();
    Start();
}

bool Timer::IsRunning() const { return node_ && node_->IsLinked(); }
float Timer::Interval() const { return node_ ? static_cast<float>(node_->Interval()) : 0.0f; }

void Timer::SetInterval(float intervalSeconds)
{
    double interval = CheckedInterval(intervalSeconds);
    if (node_)
        node_->SetInterval(interval);
}

float Timer::Elapsed() const { return node_ ? static_cast<float>(node_->Elapsed()) : 0.0f; }
int Timer::FireCount() const { return node_ ? node_->FireCount() : 0; }

} // namespace engine
