#include "engine/content/AssetBundle.h"

#include <gtest/gtest.h>

namespace engine::content {
namespace {

std::string TwoAssetBundle()
{
    return AssetBundle::Build("ui",
        {{"Assets/a.txt", AssetKind::Text, "engine.content.TextAsset", "hello"},
            {"Assets/b.bin", AssetKind::Bytes, "engine.content.TextAsset", std::string("\0\1\2", 3)}});
}

TEST(AssetBundleFormatTest, BuiltBundleLoadsWithItsIndexAndBytes)
{
    const std::string file = TwoAssetBundle();
    EXPECT_EQ(file.substr(0, 7), "GCBUNDL");
    std::string why;
    const auto bundle = AssetBundle::LoadFromMemory(file, &why);
    ASSERT_TRUE(bundle) << why;
    EXPECT_EQ(bundle->Name(), "ui");
    ASSERT_EQ(bundle->Assets().size(), 2u);
    const auto* b = bundle->Find("Assets/b.bin");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->kind, AssetKind::Bytes);
    EXPECT_EQ(bundle->Bytes(*b), std::string("\0\1\2", 3));
    EXPECT_EQ(bundle->Bytes(*bundle->Find("Assets/a.txt")), "hello");
    EXPECT_FALSE(bundle->Contains("Assets/c.txt"));
}

TEST(AssetBundleFormatTest, PlainBundleSignatureNeedsMoreThanSevenBytes)
{
    struct Case {
        const char* name;
        std::string bytes;
        bool expected;
    };
    const Case cases[] = {
        {"exactly the signature", "GCBUNDL", false},
        {"signature and one byte", "GCBUNDLx", true},
        {"a whole bundle", TwoAssetBundle(), true},
        {"lower case", "gcbundl1", false},
        {"other magic", "ABCDEFG1", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AssetBundle::IsPlainBundle(c.bytes), c.expected);
    }
}

TEST(AssetBundleFormatTest, BytesThatAreNoBundleLoadAsNoneWithTheReason)
{
    const std::string good = TwoAssetBundle();
    std::string badIndex = good;
    badIndex[12] = '#';
    std::string hugeIndex = good;
    hugeIndex[11] = '\x7f';
    std::string pastEnd = good.substr(0, good.size() - 2);
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"random bytes", "not a bundle at all", "signature"},
        {"signature only", "GCBUNDL", "signature"},
        {"cut inside the header", "GCBUNDL1\x01", "header"},
        {"unknown version", std::string("GCBUNDL9\0\0\0\0", 12), "version"},
        {"index is not json", badIndex, "index is invalid"},
        {"index longer than the file", hugeIndex, "past the end"},
        {"asset bytes cut off", pastEnd, "outside the bundle data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        EXPECT_EQ(AssetBundle::LoadFromMemory(c.bytes, &why), nullptr);
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}

} // namespace
} // namespace engine::content
