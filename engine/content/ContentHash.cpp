/*
 * Computes the content system's two checksums, a shortened SHA-256 written as hex and a CRC-32,
 * and tests whether a text has the form of the first. The text overload hands its bytes to the
 * byte overload, so equal contents hash alike.
 */
#include "engine/content/ContentHash.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <array>
#include <stdexcept>

namespace engine::content {

std::string ContentHash::Hash128Hex(std::span<const std::byte> bytes)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest {};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 digest failed");
    }
    static constexpr char kHex[] = "0123456789abcdef";
    // Only the first 16 digest bytes are used, two characters each with the high half first: 0xA7
    // becomes "a7".
    std::string hex(32, '0');
    for (std::size_t i = 0; i < 16; ++i) {
        hex[2 * i] = kHex[digest[i] >> 4];
        hex[2 * i + 1] = kHex[digest[i] & 0xF];
    }
    return hex;
}

std::string ContentHash::Hash128Hex(std::string_view text)
{
    return Hash128Hex(std::as_bytes(std::span(text.data(), text.size())));
}

std::uint32_t ContentHash::Crc32(std::span<const std::byte> bytes)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    const auto* data = reinterpret_cast<const Bytef*>(bytes.data());
    std::size_t remaining = bytes.size();
    // zlib takes the length as a uInt, so large input goes in steps of at most 1 GiB, each
    // continuing from the running value; 2.5 GiB takes three. Empty input gives 0.
    while (remaining > 0) {
        const auto chunk = static_cast<uInt>(std::min<std::size_t>(remaining, 1u << 30));
        crc = crc32(crc, data, chunk);
        data += chunk;
        remaining -= chunk;
    }
    return static_cast<std::uint32_t>(crc);
}

bool ContentHash::IsHash128Hex(std::string_view text)
{
    if (text.size() != 32) {
        return false;
    }
    for (const char c : text) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) {
            return false;
        }
    }
    return true;
}

} // namespace engine::content
