#pragma once
// Shared by the async tests: an engine driven by Tick with a fixed dt, a log recorder, and small
// behaviours and coroutines the cases build on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/async/Scheduler.h"
#include "engine/async/Task.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngineOptions.h"

namespace engine::testing {

// A power of two, so sums of it are exact and "after N frames" never depends on rounding.
inline constexpr float kDt = 0.25f;

using gctest::LogEntry;
using gctest::LogRecorder;
using gctest::TempDir;

// Engine options whose folders lie in a scratch folder of the calling test.
inline EngineOptions TestEngineOptions(const TempDir& dir) { return gctest::TestEngineOptions(dir.Path()); }

// Counts its own destruction: a coroutine local that tells whether the frame was destroyed.
class Probe {
public:
    explicit Probe(int* destroyed) : destroyed_(destroyed) { }
    // A moved-from probe counts for nothing.
    Probe(Probe&& other) noexcept : destroyed_(std::exchange(other.destroyed_, nullptr)) { }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;
    ~Probe()
    {
        if (destroyed_)
            ++*destroyed_;
    }

private:
    int* destroyed_;
};

class TestBehaviour : public Behaviour { };

class AsyncTest : public ::testing::Test {
protected:
    AsyncTest() : engine(TestEngineOptions(dir)) { Log::SetEcho(false); }

    void Tick(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            engine.Tick(kDt);
    }

    Scheduler& Tasks() { return engine.Service<Scheduler>(); }

    Ref<TestBehaviour> MakeBehaviour(const std::string& name = "Owner")
    {
        Ref<GameObject> object = GameObject::Create(name);
        return object->AddComponent<TestBehaviour>();
    }

    TempDir dir {"gc_async"};
    Engine engine;
    LogRecorder log;
    std::vector<std::string> trace;
};

} // namespace engine::testing
