/*
 * Passes a wake-up to the node's scheduler when it has one.
 */
#include "engine/async/detail/SchedulerNode.h"

#include "engine/async/Scheduler.h"

namespace engine::detail {

void WaitNode::Wake()
{
    if (scheduler_)
        scheduler_->Wake(*this);
}

} // namespace engine::detail
