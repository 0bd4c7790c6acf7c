/*
 * Hands out process-wide delegate identities, counting atomically up from 1.
 */
#include "engine/core/Delegate.h"

namespace engine::detail {

std::uint64_t NextDelegateId()
{
    static std::atomic<std::uint64_t> next {1};
    return next++;
}

} // namespace engine::detail
