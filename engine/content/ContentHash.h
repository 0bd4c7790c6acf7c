#pragma once
// The one content hash of the system: the first 128 bits of SHA-256, as 32 lower-case hex
// characters. Catalog ".hash" files and bundle versions both use it, so a hash read from
// either can be compared with one computed here.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace engine::content {

class ContentHash {
public:
    static std::string Hash128Hex(std::span<const std::byte> bytes);
    static std::string Hash128Hex(std::string_view text);
    // zlib's CRC-32 of the bytes (the bundle CRC the catalog records).
    static std::uint32_t Crc32(std::span<const std::byte> bytes);
    // True for exactly 32 hex characters.
    static bool IsHash128Hex(std::string_view text);
};

} // namespace engine::content
