#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "engine/core/CultureInfo.h"
#include "engine/core/Uuid.h"

namespace engine {
namespace {

// The default locale is read once per process, and each test case runs in a process of its own.
TEST(CultureInfoTest, NamesTheProcessLocaleAsACultureName)
{
    ::setenv("LC_ALL", "fr_FR.UTF-8", 1);
    EXPECT_EQ(CultureInfo::CurrentCultureName(), "fr-FR");
}

TEST(CultureInfoTest, ThePlainCLocaleIsTheInvariantCulture)
{
    ::setenv("LC_ALL", "C", 1);
    EXPECT_EQ(CultureInfo::CurrentCultureName(), "");
}

TEST(UuidTest, RandomVersionFourIdsInThirtyTwoHexDigits)
{
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        const std::string id = Uuid::NewHex();
        ASSERT_EQ(id.size(), 32u);
        ASSERT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
        EXPECT_EQ(id[12], '4') << id;
        EXPECT_NE(std::string("89ab").find(id[16]), std::string::npos) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 1000u);
}

} // namespace
} // namespace engine
