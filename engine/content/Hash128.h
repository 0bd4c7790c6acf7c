#pragma once
// A 128-bit content hash as a value: the form the bundle cache files versions under and the
// patch flow logs. Its text is the 32 lower-case hex characters that ContentHash writes, so a
// catalog's bundle hash and a cached version compare by value.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine::content {

struct Hash128 {
    std::uint64_t high = 0;
    std::uint64_t low = 0;

    // Nullopt unless `hex` is exactly 32 hex characters (either case).
    static std::optional<Hash128> Parse(std::string_view hex);
    // The hash of `text` (ContentHash::Hash128Hex).
    static Hash128 Compute(std::string_view text);

    bool IsValid() const { return high != 0 || low != 0; }
    std::string ToString() const;

    friend auto operator<=>(const Hash128&, const Hash128&) = default;
};

} // namespace engine::content
