#pragma once
// An engine for the binder and setter tests, with its scratch folder.
#include <memory>

#include "engine/core/Engine.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngineOptions.h"

namespace GameCore::testing {

class ComponentsTestWorld {
public:
    ComponentsTestWorld() : engine_(std::make_unique<engine::Engine>(gctest::TestEngineOptions(dir_.Path()))) { }

    void Tick(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            engine_->Tick(1.0f / 60);
    }

private:
    gctest::TempDir dir_;
    std::unique_ptr<engine::Engine> engine_;
};

} // namespace GameCore::testing
