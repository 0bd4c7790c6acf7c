#pragma once
// What one call into downloaded code may use. A call is the outermost entry from the host (a
// module's chunk, one lifecycle hook); calls it makes back into scripts (a component added from
// a hook runs its Awake) share its budget. Memory is counted by the state's allocator.
#include <cstddef>
#include <cstdint>

namespace engine::interpreter {

struct InterpreterLimits {
    // Lua VM instructions per call; C library functions (string search, table.sort) count as the
    // instruction that called them.
    std::int64_t instructionBudget = 50'000'000;
    // How much the state may grow during one call.
    std::size_t memoryPerCall = 64u << 20;
    // What the whole state may hold while scripts run, however many calls built it up.
    std::size_t memoryLimit = 256u << 20;
};

} // namespace engine::interpreter
