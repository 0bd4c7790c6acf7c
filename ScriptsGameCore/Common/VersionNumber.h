#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace GameCore {

// Raised when a text is not a version number; the message names the text and the fault.
class VersionParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A version number of two to four dot-separated parts (major.minor[.build[.revision]]), each a
// non-negative decimal integer that fits a signed 32-bit value.
//
// An absent part is stored as -1 so that it orders below every present part: 1.2 < 1.2.0 <
// 1.2.0.0. Equality is part-wise as well, so 1.2 and 1.2.0 are different versions; a record
// that went from "1.2" to "1.2.0" is a new release, not the same one written differently.
class VersionNumber {
public:
    static constexpr std::int32_t kAbsent = -1;

    // Raises VersionParseError for anything but 2-4 parts of decimal digits (no sign, no
    // spaces, no empty part) whose values fit an int32.
    static VersionNumber Parse(std::string_view text);

    VersionNumber(
        std::int32_t major, std::int32_t minor, std::int32_t build = kAbsent, std::int32_t revision = kAbsent);

    std::int32_t Major() const noexcept { return _major; }
    std::int32_t Minor() const noexcept { return _minor; }
    // kAbsent when the version has fewer parts.
    std::int32_t Build() const noexcept { return _build; }
    std::int32_t Revision() const noexcept { return _revision; }
    // 2, 3 or 4.
    int PartCount() const noexcept;

    // Negative, zero or positive as this version is lower than, equal to or higher than `other`.
    int CompareTo(const VersionNumber& other) const noexcept;

    // The parts joined by '.', as many as are present.
    std::string ToString() const;

    friend auto operator<=>(const VersionNumber&, const VersionNumber&) = default;
    friend bool operator==(const VersionNumber&, const VersionNumber&) = default;

private:
    std::int32_t _major;
    std::int32_t _minor;
    std::int32_t _build;
    std::int32_t _revision;
};

} // namespace GameCore
