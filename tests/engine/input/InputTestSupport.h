#pragma once
// An engine for input tests: frames are ticked by hand, keys injected between them.
#include <memory>

#include "engine/core/Engine.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngineOptions.h"

namespace gctest {

class InputWorld {
public:
    InputWorld() : engine_(std::make_unique<engine::Engine>(TestEngineOptions(dir_.Path()))) { }

    engine::Engine& Engine() { return *engine_; }
    void Tick(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            engine_->Tick(1.0f / 60);
    }
    void DestroyEngine() { engine_.reset(); }

private:
    TempDir dir_;
    std::unique_ptr<engine::Engine> engine_;
};

} // namespace gctest
