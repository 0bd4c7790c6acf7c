/*
 * Draws 16 random bytes from a per-thread generator, stamps the UUID version and variant bits, and
 * writes them as hex; having no shared generator, threads need no lock.
 */
#include "engine/core/Uuid.h"

#include <array>
#include <cstdint>
#include <random>

namespace engine {

std::string Uuid::NewHex()
{
    // One generator per thread, seeded from the system's entropy once.
    thread_local std::mt19937_64 generator {[] {
        // random_device yields 32 bits per call, so two calls fill the 64-bit seed.
        std::random_device seed;
        return (static_cast<std::uint64_t>(seed()) << 32) ^ seed();
    }()};
    std::array<std::uint8_t, 16> bytes {};
    for (std::size_t i = 0; i < bytes.size(); i += 8) {
        std::uint64_t word = generator();
        for (std::size_t j = 0; j < 8; ++j)
            bytes[i + j] = static_cast<std::uint8_t>(word >> (8 * j));
    }
    // The low four bits stay random: 0xAB becomes 0x4B.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80); // variant 1
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(32);
    for (std::uint8_t b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 0x0F];
    }
    return text;
}

} // namespace engine
