#pragma once
// An engine ticked with a fixed step, for the tween tests.
#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "tests/support/TestEngineOptions.h"
#include "engine/core/Engine.h"
#include "engine/tween/Tweens.h"

namespace engine::tween::testing {

class TweenTest : public ::testing::Test {
protected:
    // Ticks `frames` frames of `dt` seconds each.
    void Tick(int frames, float dt = 0.25f)
    {
        for (int i = 0; i < frames; ++i)
            engine.Tick(dt);
    }
    TweenManager& Manager() { return Tweens::Manager(); }

    gctest::TempDir dir;
    Engine engine {gctest::TestEngineOptions(dir.Path())};
};

// A float that tweens write into, with a linear tween helper.
struct Value {
    float v = 0;
    TweenerPtr<float> To(float end, float duration)
    {
        auto t = Tweens::To<float>([this] { return v; }, [this](const float& x) { v = x; }, end, duration);
        t->SetEase(Ease::Linear);
        return t;
    }
};

} // namespace engine::tween::testing
