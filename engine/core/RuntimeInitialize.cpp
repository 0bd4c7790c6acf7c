/*
 * Collects callbacks in a process-wide list and runs them stage by stage. The list is never
 * emptied, so each RunAll repeats them.
 */
#include "engine/core/RuntimeInitialize.h"

#include <mutex>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace {

struct Entry {
    RuntimeInitializeStage stage;
    void (*callback)();
};

struct Entries {
    std::mutex mutex;
    std::vector<Entry> list;
};

Entries& GetEntries()
{
    static Entries entries;
    return entries;
}

} // namespace

void RuntimeInitialize::Register(RuntimeInitializeStage stage, void (*callback)())
{
    if (!callback)
        return;
    Entries& e = GetEntries();
    std::lock_guard lock(e.mutex);
    e.list.push_back({stage, callback});
}

void RuntimeInitialize::RunAll()
{
    // Callbacks run from a copy with the lock released; one that calls Register would otherwise
    // lock a mutex its own thread already holds.
    std::vector<Entry> snapshot;
    {
        Entries& e = GetEntries();
        std::lock_guard lock(e.mutex);
        snapshot = e.list;
    }
    for (auto stage : {RuntimeInitializeStage::SubsystemRegistration, RuntimeInitializeStage::BeforeSceneLoad}) {
        for (const auto& entry : snapshot) {
            if (entry.stage != stage)
                continue;
            try {
                entry.callback();
            } catch (...) {
                // Caught per callback, so the loop goes on to the next entry.
                Log::Exception(std::current_exception());
            }
        }
    }
}

} // namespace engine
