#pragma once

// The bytes of a save file. This is our own format:
//
//   1. The content is one JSON object (key -> value), written compactly as UTF-8 text.
//   2. With CompressionType::Gzip that text is compressed into a single gzip member.
//   3. With EncryptionType::Aes the result of step 2 is encrypted, and the file is
//        IV (16 bytes) | AES-128-CBC ciphertext with PKCS#7 padding
//      where the key is PBKDF2-HMAC-SHA1(password as UTF-8, salt = the IV,
//      kKeyDerivationIterations, 16 bytes) and the IV is fresh random bytes on every write, so
//      equal content never gives equal files and each file has its own key.
//
// Reading reverses the steps with the reader's settings; the file says nothing about how it was
// written, so settings that differ from the writer's fail like damaged data does. There is no
// checksum beyond the gzip one: a wrong password is caught by the padding check or, rarely, by
// the decompression or the parse that follows.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/savefile/Settings.h"

namespace engine::savefile {

class SaveFileFormat {
public:
    SaveFileFormat() = delete;

    static constexpr std::size_t kIvSize = 16;
    static constexpr int kKeyDerivationIterations = 100;
    // Largest content a compressed file may inflate to: a few megabytes of gzip can otherwise
    // expand to gigabytes. Far above any save file a game writes.
    static constexpr std::size_t kMaxDecompressedSize = std::size_t {64} << 20;

    // `file` only names the file in error messages (SaveFileError).
    static std::string Encode(std::string_view jsonText, const Settings& settings, const std::filesystem::path& file);
    static std::string Decode(std::string_view bytes, const Settings& settings, const std::filesystem::path& file);
};

} // namespace engine::savefile
