#include "engine/async/detail/RootState.h"

#include <utility>

#include "engine/async/Scheduler.h"

namespace engine::detail {

RootState::RootState(Scheduler& scheduler, std::coroutine_handle<> driver) : scheduler_(&scheduler), driver_(driver) { }

RootState::~RootState()
{
    if (driver_)
        std::exchange(driver_, nullptr).destroy();
}

void RootState::Stop()
{
    if (finished_)
        return;
    if (running_ > 0) {
        stopRequested_ = true;
        return;
    }
    DestroyFrame();
}

void RootState::DestroyFrame()
{
    // Finished first: the frame's destructors may reach Stop() again (an owner torn down with it).
    finished_ = true;
    if (auto driver = std::exchange(driver_, nullptr))
        driver.destroy();
    scheduler_->Retire(*this);
}

} // namespace engine::detail
