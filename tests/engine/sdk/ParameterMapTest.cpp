/*
 * Checks that a parameter map writes JSON in first-insertion order and that a lookup yields a
 * typed value or null.
 */
#include "engine/sdk/ParameterMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace engine::sdk {
namespace {

TEST(ParameterMapTest, KeepsFirstInsertionOrderAndWritesEachKind)
{
    ParameterMap map {{"b", true}, {"a", "x"}};
    map.Set("n", 5);
    map.Set("b", false); // keeps its place
    // 1 << 40 is 1099511627776, which needs more than 32 bits, so a narrowed value would show.
    map.Set("big", std::int64_t {1} << 40);
    map.Set("f", 0.1f);
    map.Set("d", 2.5);
    map.Set("none", nullptr);
    EXPECT_EQ(map.ToJsonText(), R"({"b":false,"a":"x","n":5,"big":1099511627776,"f":0.1,"d":2.5,"none":null})");
    ASSERT_NE(map.Find("n"), nullptr);
    EXPECT_EQ(map.Find("n")->AsInt(), 5);
    EXPECT_EQ(map.Find("missing"), nullptr);
}

} // namespace
} // namespace engine::sdk
