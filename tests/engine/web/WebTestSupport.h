#pragma once
// Shared by the web tests: an engine, a local HTTP server, and a bounded wait for requests that
// complete on the worker thread (real I/O, so the wait polls the work queue instead of ticking time).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "engine/core/Engine.h"
#include "engine/web/WebRequest.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/PollUntil.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngineOptions.h"

namespace engine::web::testing {

// Polls the engine's work queue until `done` holds or `limit` passes; true when it held.
inline bool PumpUntil(
    Engine& engine, const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    return gctest::PollUntil(done, [&engine] { engine.Tick(0.02f); }, limit);
}

class WebTest : public ::testing::Test {
protected:
    WebTest() : engine(gctest::TestEngineOptions(dir.Path())) { }

    bool Finish(WebRequest& request, std::chrono::milliseconds limit = std::chrono::seconds(30))
    {
        return PumpUntil(
            engine, [&] { return request.IsDone(); }, limit);
    }

    gctest::TempDir dir {"gc_web"};
    gctest::LocalHttpServer server;
    // Destroyed before the server: its kept-alive connections would hold the server's threads.
    Engine engine;
};

} // namespace engine::web::testing
