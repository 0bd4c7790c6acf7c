/*
 * Checks the byte layout of a bundle file and the loader's answers to damaged input. As the tests
 * use it, a file is seven signature letters, one version character, a four-byte little-endian
 * index size, the JSON index, and then the asset bytes. The tests start from one good bundle with
 * two assets, break single bytes or rewrite the index, and expect a null bundle with a text that
 * tells which step refused it.
 */
#include "engine/content/AssetBundle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "engine/json/Json.h"

namespace engine::content {
namespace {

// The second asset starts with a zero byte, so its string is built with an explicit length of 3;
// from the bare literal it would come out empty. That makes it a check that lengths, not
// terminators, decide where asset bytes end.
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
    // The check goes by the letters and the length alone: "GCBUNDLx" passes with no valid header
    // behind it, so a true result does not promise that the bundle loads.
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
    // The index starts at byte 12, after 8 bytes of signature and version and 4 of size, so this
    // replaces its opening brace.
    badIndex[12] = '#';
    std::string hugeIndex = good;
    // Byte 11 is the highest byte of the index size, which becomes at least 0x7f000000, about 2.1
    // billion, far past the end of this file.
    hugeIndex[11] = '\x7f';
    // The index stays whole and still describes the full length, so the fault shows only when the
    // asset ranges are compared with the data.
    std::string pastEnd = good.substr(0, good.size() - 2);
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    // The version case carries an index size of 0, which alone would be reported as an invalid
    // index; expecting "version" therefore also fixes the order of the checks. Its explicit length
    // of 12 keeps the zero bytes.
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

// The good bundle with its index rewritten by `change`.
std::string WithIndex(const std::string& good, const std::function<void(json::Json&)>& change)
{
    // The casts through unsigned char matter: where char is signed, a size byte above 0x7f would
    // turn negative and set all the higher bits. Bytes 2c 01 00 00 give 44 + 256 = 300.
    const auto size = static_cast<std::uint32_t>(static_cast<unsigned char>(good[8]))
        | static_cast<std::uint32_t>(static_cast<unsigned char>(good[9])) << 8
        | static_cast<std::uint32_t>(static_cast<unsigned char>(good[10])) << 16
        | static_cast<std::uint32_t>(static_cast<unsigned char>(good[11])) << 24;
    json::Json index = json::Parse(good.substr(12, size));
    change(index);
    const std::string text = index.dump();
    std::string out = good.substr(0, 8);
    // The new text may differ in length, so its size is written again, lowest byte first: 300
    // becomes 2c 01 00 00.
    for (int shift = 0; shift < 32; shift += 8) {
        out += static_cast<char>((text.size() >> shift) & 0xff);
    }
    return out + text + good.substr(12 + size);
}

TEST(AssetBundleFormatTest, HostileIndexesAreRefusedWithTheReason)
{
    const std::string good = TwoAssetBundle();
    const auto first = [&](const char* key, json::Json value) {
        return WithIndex(good, [&](json::Json& index) { index["assets"][0][key] = value; });
    };
    // Takes the index as text, for input that a parsed JSON value cannot hold, such as 1e400 or a
    // cut-off document. No asset bytes follow it.
    const auto raw = [&](const std::string& index) {
        std::string out = good.substr(0, 8);
        for (int shift = 0; shift < 32; shift += 8) {
            out += static_cast<char>((index.size() >> shift) & 0xff);
        }
        return out + index;
    };
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The size field is right in all of these, so the refusal has to come from reading the index.
    // 1e30, for instance, is far above the 64-bit limit of about 1.8e19 and must be refused before
    // it is converted to an integer.
    const Case cases[] = {
        {"offset beyond 64 bits", first("offset", 1e30)},
        {"negative fractional offset", first("offset", -1.5)},
        {"negative size", first("size", -1)},
        {"size as text", first("size", "12")},
        {"key as a number", first("key", 5)},
        {"assets as a number", WithIndex(good, [](json::Json& index) { index["assets"] = 3; })},
        {"name missing", WithIndex(good, [](json::Json& index) { index.erase("name"); })},
        {"number beyond a double", raw(R"({"name":"b","assets":[{"offset":1e400}]})")},
        {"invalid UTF-8", raw("{\"name\":\"\xff\",\"assets\":[]}")},
        {"truncated", raw(R"({"name":"b","assets":[{"key")")},
        {"deep nesting", raw("{\"name\":" + std::string(600, '[') + std::string(600, ']') + "}")},
        {"empty index", raw("")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        EXPECT_EQ(AssetBundle::LoadFromMemory(c.bytes, &why), nullptr);
        EXPECT_NE(why.find("index is invalid"), std::string::npos) << why;
    }
}

} // namespace
} // namespace engine::content
