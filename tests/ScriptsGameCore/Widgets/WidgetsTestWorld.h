#pragma once
// An engine for the widget tests, with its scratch folder, ticked at 60 frames a second.
#include <memory>

#include "engine/core/Engine.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngineOptions.h"

namespace GameCore::testing {

class WidgetsTestWorld {
public:
    WidgetsTestWorld() : engine_(std::make_unique<engine::Engine>(gctest::TestEngineOptions(dir_.Path()))) { }

    void Tick(int frames = 1, float dt = 1.0f / 60)
    {
        for (int i = 0; i < frames; ++i)
            engine_->Tick(dt);
    }
    // Ticks `seconds` of frames of 1/60 s.
    void Run(float seconds) { Tick(static_cast<int>(seconds * 60.0f + 0.5f)); }

    engine::Engine& Engine() { return *engine_; }
    const gctest::TempDir& Dir() const { return dir_; }

private:
    gctest::TempDir dir_;
    std::unique_ptr<engine::Engine> engine_;
};

} // namespace GameCore::testing
