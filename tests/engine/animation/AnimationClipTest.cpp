/*
 * Checks how an animation curve is sampled and how a clip is read from JSON. The first two tests
 * build a curve or a clip and compare sampled values; the third feeds malformed documents to the
 * same reader and compares the whole error text. No engine runs here, so a case depends only on
 * its own input.
 */
#include <gtest/gtest.h>

#include "engine/animation/AnimationClip.h"

namespace engine::animation {
namespace {

TEST(AnimationCurveTest, SamplesBetweenKeysAndHoldsOutside)
{
    // The keys are out of order and two of them share time 2. The curve has to order them by time,
    // and the pair at 2 makes a step: 1.5 lies between 10 and 10, while 2.5 lies between 30 and 40
    // and gives 35.
    AnimationCurve curve({{1, 10}, {0, 0}, {2, 10}, {2, 30}, {3, 40}});
    struct Row {
        float t;
        float expected;
    };
    const Row rows[] = {{-1, 0}, {0, 0}, {0.5f, 5}, {1, 10}, {1.5f, 10}, {2.5f, 35}, {3, 40}, {9, 40}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.t);
        EXPECT_FLOAT_EQ(curve.Evaluate(row.t), row.expected);
    }
    EXPECT_FLOAT_EQ(curve.Length(), 3);
    EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(1), 0);
}

TEST(AnimationClipTest, ReadsAClipDocument)
{
    // The stated length of 0.25 is shorter than the last key at 0.5, so the clip's length becomes
    // 0.5. A sample at 0.25 is half way from 0.8 to 1, which is 0.9.
    auto clip = AnimationClip::FromJson("open", nlohmann::json::parse(R"({"length": 0.25, "loop": true, "curves": [
        {"path": "Panel", "type": "engine.Transform", "property": "localScale.x", "keys": [[0, 0.8], [0.5, 1]]}]})"));
    EXPECT_EQ(clip->GetName(), "open");
    EXPECT_TRUE(clip->IsLooping());
    EXPECT_FLOAT_EQ(clip->Length(), 0.5f) << "at least the longest curve";
    ASSERT_EQ(clip->Curves().size(), 1u);
    EXPECT_EQ(clip->Curves()[0].path, "Panel");
    EXPECT_FLOAT_EQ(clip->Curves()[0].curve.Evaluate(0.25f), 0.9f);
}

TEST(AnimationClipTest, RefusesMalformedDocumentsNamingThePlace)
{
    struct Row {
        const char* document;
        const char* error;
    };
    // 1e39 is a valid JSON number but exceeds the largest float, about 3.4e38, so it gets through
    // the parser and is refused by the clip reader.
    const Row rows[] = {
        {"[]", "Animation clip 'c': document: expected an object, got array"},
        {R"({"length": "long"})", "Animation clip 'c': length: expected a number, got string"},
        {R"({"length": 1e39})", "Animation clip 'c': length: number out of range"},
        {R"({"loop": 1})", "Animation clip 'c': loop: expected true or false, got number"},
        {R"({"curves": {}})", "Animation clip 'c': curves: expected an array, got object"},
        {R"({"curves": [3]})", "Animation clip 'c': curves[0]: expected an object, got number"},
        {R"({"curves": [{"type": "engine.Transform", "keys": [[0, 1]]}]})",
            "Animation clip 'c': curves[0]: a curve needs a type and a property"},
        {R"({"curves": [{"type": 5, "property": "x", "keys": [[0, 1]]}]})",
            "Animation clip 'c': curves[0].type: expected a string, got number"},
        {R"({"curves": [{"type": "t", "property": "x", "keys": []}]})",
            "Animation clip 'c': curves[0].keys: expected a non-empty array of [time, value] pairs"},
        {R"({"curves": [{"type": "t", "property": "x", "keys": [[0, 1, 2]]}]})",
            "Animation clip 'c': curves[0].keys[0]: expected [time, value]"},
        {R"({"curves": [{"type": "t", "property": "x", "keys": [[-1, 1]]}]})",
            "Animation clip 'c': curves[0].keys[0]: a key cannot lie before 0"},
        {R"({"curves": [{"type": "t", "property": "x", "keys": [[0, null]]}]})",
            "Animation clip 'c': curves[0].keys[0]: expected a number, got null"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.document);
        try {
            AnimationClip::FromJson("c", nlohmann::json::parse(row.document));
            // Reached only when FromJson returns without throwing. An exception of another type
            // passes the handler below and fails the test too.
            ADD_FAILURE() << "accepted";
        } catch (const AnimationClipError& e) {
            EXPECT_STREQ(e.what(), row.error);
        }
    }
}

} // namespace
} // namespace engine::animation
