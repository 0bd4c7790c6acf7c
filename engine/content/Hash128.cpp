/*
 * Converts 128-bit hashes between two 64-bit halves and their 32-digit hex text.
 */
#include "engine/content/Hash128.h"

#include "engine/content/ContentHash.h"

namespace engine::content {

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

std::optional<Hash128> Hash128::Parse(std::string_view hex)
{
    if (hex.size() != 32) {
        return std::nullopt;
    }
    Hash128 hash;
    for (std::size_t i = 0; i < 32; ++i) {
        const int value = HexValue(hex[i]);
        if (value < 0) {
            return std::nullopt;
        }
        std::uint64_t& half = i < 16 ? hash.high : hash.low;
        // Shifts in four bits per digit, the first 16 digits into high and the rest into low. Text
        // that starts with "a0" and goes on with zeros gives high = 0xa000000000000000 and low =
        // 0.
        half = (half << 4) | static_cast<std::uint64_t>(value);
    }
    return hash;
}

Hash128 Hash128::Compute(std::string_view text) { return *Parse(ContentHash::Hash128Hex(text)); }

std::string Hash128::ToString() const
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(32, '0');
    for (int i = 0; i < 16; ++i) {
        // Fills both halves from their last digit backwards: i = 0 writes the lowest four bits to
        // positions 15 and 31.
        out[static_cast<std::size_t>(15 - i)] = kDigits[(high >> (4 * i)) & 0xf];
        out[static_cast<std::size_t>(31 - i)] = kDigits[(low >> (4 * i)) & 0xf];
    }
    return out;
}

} // namespace engine::content
