/*
 * Checks how local paths are turned into percent-encoded file URLs and how texts that already are
 * URLs are told apart from paths.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/web/LocalFileUrl.h"

namespace engine::web {
namespace {

TEST(LocalFileUrl, PathsBecomeEncodedFileUrlsAndUrlsStayAsTheyAre)
{
    struct Case {
        std::string input;
        std::optional<std::string> expected;
    };
    // In the second row the ".." is resolved before encoding. A result of nullopt means the input
    // already has a scheme and needs no conversion.
    const Case cases[] = {
        {"/data/bundles/a.bin", "file:///data/bundles/a.bin"},
        {"/data/x/../a b%#?.bin", "file:///data/a%20b%25%23%3F.bin"},
        {"/data/\xc3\xa9t\xc3\xa9", "file:///data/%C3%A9t%C3%A9"},
        {"https://cdn.example.test/a.bin", std::nullopt},
        {"file:///data/a.bin", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(LocalFileUrl(c.input), c.expected);
    }
}

TEST(LocalFileUrl, ATextWithoutAValidSchemeIsAPath)
{
    // These fail in turn by an empty scheme, a leading digit, a space, a single slash after the
    // colon, and no colon.
    for (const char* text : {"://x", "1http://x", "ht tp://x", "C:/data/a.bin", "a.bin"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(HasUrlScheme(text));
    }
    EXPECT_TRUE(HasUrlScheme("svn+ssh://x"));
}

} // namespace
} // namespace engine::web
