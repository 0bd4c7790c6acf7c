/*
 * Checks the encryption helpers against OpenSSL as an independent reference, then covers the ways
 * decryption can go wrong. Two kinds of failure are kept apart: input that is too short throws an
 * EncryptionError, while input that cannot be deciphered is logged and returned unchanged, so the
 * caller can try it as plain data. The remaining tests cover encrypting from file to file and
 * keeping the key and IV out of the log. The fixture starts an engine first because the key and IV
 * come from its settings.
 */
#include <gtest/gtest.h>

#include "ReferenceAes.h"
#include "ScriptsGameCore/Encryption/EncryptionUtils.h"
#include "engine/core/Engine.h"
#include "engine/json/FileIo.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngineOptions.h"

namespace GameCore {
namespace {

using gctest::ReferenceEncrypt;

// Gives repeatable bytes, the low eight bits of i * 31 + 7: 7, 38, 69 and so on, with index 9
// wrapping from 286 to 30. As 31 is odd, 256 bytes in a row contain every byte value, zero
// included.
std::string Pattern(std::size_t size)
{
    std::string out(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        out[i] = static_cast<char>(i * 31 + 7);
    }
    return out;
}

class EncryptionUtilsTest : public ::testing::Test {
protected:
    gctest::TempDir dir;
    engine::Engine engine {gctest::TestEngineOptions(dir.Path())};
    gctest::LogRecorder log;
};

TEST_F(EncryptionUtilsTest, KeyAndIvAreSixteenLettersAndDigitsFromTheSettings)
{
    for (const std::string* value : {&EncryptionUtils::_key(), &EncryptionUtils::_iv()}) {
        // AES-128 takes a 16-byte key, and CBC an IV of one 16-byte block.
        EXPECT_EQ(value->size(), 16u);
        EXPECT_TRUE(std::all_of(value->begin(), value->end(), [](char c) { return std::isalnum(c) != 0; }));
    }
}

TEST_F(EncryptionUtilsTest, RoundTripsEveryLengthAndMatchesStandardAesCbcWithPkcs7)
{
    // The lengths sit on both sides of block boundaries, where padding mistakes would show.
    for (const std::size_t size : {1u, 7u, 15u, 16u, 17u, 31u, 32u, 4096u, 4097u, 100000u}) {
        SCOPED_TRACE(size);
        const std::string plain = Pattern(size);
        const std::string encrypted = EncryptionUtils::Encrypt(plain);
        // PKCS7 adds between 1 and 16 bytes, so a full last block gains a whole block more: 15
        // bytes give 16, but 16 give 32.
        EXPECT_EQ(encrypted.size(), 16 * (size / 16 + 1));
        // A round trip alone would also pass if both directions shared the same mistake.
        EXPECT_EQ(encrypted, ReferenceEncrypt(plain, EncryptionUtils::_key(), EncryptionUtils::_iv()));
        EXPECT_EQ(EncryptionUtils::Decrypt(encrypted), plain);
    }
}

TEST_F(EncryptionUtilsTest, CryptographicErrorsGiveTheInputBackUnchanged)
{
    const std::string plain = Pattern(100);
    const std::string good = EncryptionUtils::Encrypt(plain);
    std::string badPadding = good;
    // 100 bytes encrypt to 112, so this is index 95, the last byte of the next-to-last block. In
    // CBC, flipping a bit there flips the same bit in the last plain byte, the padding length: 12
    // becomes 13, and the bytes before it no longer agree.
    badPadding[good.size() - 17] ^= 0x01; // flips a bit of the last plain block
    struct Case {
        const char* name;
        std::string data;
    };
    const Case cases[] = {
        {"wrong key", ReferenceEncrypt(plain, "WrongKey00000000", EncryptionUtils::_iv())},
        {"length not a multiple of 16", good.substr(0, 33)},
        {"invalid padding", badPadding},
        {"plain bytes", Pattern(64)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The count below must be one error for this case alone.
        log.entries.clear();
        EXPECT_EQ(EncryptionUtils::Decrypt(c.data), c.data);
        ASSERT_EQ(log.Count(engine::LogType::Error), 1);
        EXPECT_TRUE(log.OfType(engine::LogType::Error)[0].condition.starts_with(
            "[EncryptedAssetBundleProvider] Cryptographic error during decryption: "));
        EXPECT_TRUE(log.Contains(
            engine::LogType::Warning, "[EncryptedAssetBundleProvider] Attempting to load as unencrypted data..."));
    }
}

TEST_F(EncryptionUtilsTest, TooLittleDataFailsWithTheReason)
{
    struct Case {
        std::size_t size;
        const char* message;
    };
    const Case cases[] = {
        {0, "Encrypted data is null or empty"},
        {7, "Encrypted data too small: 7 bytes, minimum 16 bytes required"},
        {15, "Encrypted data too small: 15 bytes, minimum 16 bytes required"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        log.entries.clear();
        try {
            // Short input throws instead of coming back unchanged. The 15-byte case is the last
            // length below the limit.
            EncryptionUtils::Decrypt(Pattern(c.size));
            ADD_FAILURE() << "no error";
        } catch (const EncryptionError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
        EXPECT_TRUE(log.Contains(engine::LogType::Error,
            std::string("[EncryptedAssetBundleProvider] General error during decryption: ") + c.message));
    }
}

TEST_F(EncryptionUtilsTest, TheKeyAndIvAreNeverLogged)
{
    const std::string encrypted = EncryptionUtils::Encrypt(Pattern(50));
    EncryptionUtils::Decrypt(encrypted);
    // Unencrypted input is included so that messages from failed attempts are searched too.
    EncryptionUtils::Decrypt(Pattern(48));
    engine::json::WriteFileAtomically(dir / "in.bin", Pattern(10));
    EncryptionUtils::Encrypt(dir / "in.bin", dir / "out.bin");
    // Proves that messages were recorded, since the search below would pass on an empty log.
    EXPECT_TRUE(log.Contains(engine::LogType::Log, "[EncryptedAssetBundleProvider] Key length: 16, IV length: 16"));
    for (const auto& entry : log.entries) {
        EXPECT_EQ(entry.condition.find(EncryptionUtils::_key()), std::string::npos) << entry.condition;
        EXPECT_EQ(entry.condition.find(EncryptionUtils::_iv()), std::string::npos) << entry.condition;
    }
}

TEST_F(EncryptionUtilsTest, EncryptWritesTheFileOrReportsWhyNot)
{
    engine::json::WriteFileAtomically(dir / "in.bin", Pattern(40));
    EncryptionUtils::Encrypt(dir / "in.bin", dir / "out.bin");
    const std::string stored = engine::json::ReadFile(dir / "out.bin");
    // 40 bytes take 8 bytes of padding to fill three blocks of 16.
    EXPECT_EQ(stored.size(), 48u);
    EXPECT_EQ(EncryptionUtils::Decrypt(stored), Pattern(40));
    EXPECT_TRUE(log.Contains(engine::LogType::Log, "[Encrypt] Successfully encrypted. Output size: 48 bytes"));

    // A missing input must throw, leave no output file behind and log exactly one error.
    EXPECT_THROW(EncryptionUtils::Encrypt(dir / "missing.bin", dir / "never.bin"), std::exception);
    EXPECT_FALSE(std::filesystem::exists(dir / "never.bin"));
    ASSERT_EQ(log.Count(engine::LogType::Error), 1);
    EXPECT_TRUE(log.OfType(engine::LogType::Error)[0].condition.starts_with(
        "[Encrypt] Failed to encrypt " + (dir / "missing.bin").generic_string() + ": "));
}

} // namespace
} // namespace GameCore
