/*
 * Checks the easing curves at their ends and at known points, and the conversion between curves
 * and their names.
 */
#include <gtest/gtest.h>

#include "engine/tween/Ease.h"

namespace engine::tween {
namespace {

TEST(EaseTest, EveryCurveRunsFromZeroToOneAndNamesRoundTrip)
{
    // Walks the enum by number, so InOutBounce has to stay the last value: a curve added after it
    // would not be tested.
    for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
        auto ease = static_cast<Ease>(i);
        SCOPED_TRACE(EaseName(ease));
        EXPECT_NEAR(Evaluate(ease, 0), 0, 1e-5f);
        EXPECT_NEAR(Evaluate(ease, 1), 1, 1e-5f);
        EXPECT_NEAR(Evaluate(ease, -3), 0, 1e-5f) << "time is clamped";
        EXPECT_NEAR(Evaluate(ease, 7), 1, 1e-5f);
        Ease parsed = Ease::Linear;
        ASSERT_TRUE(TryParseEase(EaseName(ease), parsed));
        EXPECT_EQ(parsed, ease);
    }
}

TEST(EaseTest, KnownMidpoints)
{
    struct Row {
        Ease ease;
        float t;
        float expected;
    };
    // The two InOutQuad rows cover both halves: 2 * 0.25 * 0.25 = 0.125, and mirrored 1 - 0.125 =
    // 0.875.
    const Row rows[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::OutBounce, 0.5f, 0.765625f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(EaseName(row.ease));
        EXPECT_NEAR(Evaluate(row.ease, row.t), row.expected, 1e-5f);
    }
    EXPECT_GT(Evaluate(Ease::OutBack, 0.7f), 1.0f) << "back overshoots";
}

TEST(EaseTest, UnknownNameIsRefused)
{
    // Starts from a value other than the default-looking Linear, so a refused name that still
    // wrote to the output would show. Names are case-sensitive.
    Ease ease = Ease::InQuad;
    EXPECT_FALSE(TryParseEase("outquad", ease));
    EXPECT_FALSE(TryParseEase("", ease));
    EXPECT_EQ(ease, Ease::InQuad);
}

} // namespace
} // namespace engine::tween
