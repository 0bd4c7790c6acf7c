/*
 * Wraps a task in a driver coroutine that the scheduler owns and runs as a root.
 */
#include "engine/async/FireAndForget.h"

#include "engine/async/Scheduler.h"
#include "engine/async/detail/RootDriver.h"

namespace engine {

void FireAndForget(Task<void> task)
{
    // Tested before Current(), so an empty task is ignored even without an engine.
    if (!task.IsValid())
        return;
    Scheduler& scheduler = Scheduler::Current();
    auto root = scheduler.CreateRoot(detail::MakeRootDriver(std::move(task)));
    scheduler.RunRoot(*root);
}

} // namespace engine
