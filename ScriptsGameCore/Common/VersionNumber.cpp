/*
 * Parses, checks, compares and prints dotted version numbers. Parse splits the text at its dots,
 * has ParsePart turn each piece into a number, and hands the result to the constructor with
 * missing parts still at kAbsent. PartCount and ToString read that sentinel to learn how many
 * parts there are, and CompareTo relies on it being lower than zero.
 */
#include "ScriptsGameCore/Common/VersionNumber.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <system_error>

namespace GameCore {
namespace {

constexpr std::size_t kMinParts = 2;
constexpr std::size_t kMaxParts = 4;

std::string Quoted(std::string_view text)
{
    std::string out = "\"";
    out += text;
    out += '"';
    return out;
}

std::int32_t ParsePart(std::string_view whole, std::string_view part)
{
    if (part.empty()) {
        throw VersionParseError("Version " + Quoted(whole) + " has an empty part");
    }
    // from_chars accepts a leading minus for a signed type, so this test must come first; it is
    // what keeps "-1" out.
    for (char c : part) {
        if (c < '0' || c > '9') {
            throw VersionParseError(
                "Version " + Quoted(whole) + " has a part that is not a decimal number: " + Quoted(part));
        }
    }
    std::int32_t value = 0;
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (ec == std::errc::result_out_of_range) {
        throw VersionParseError(
            "Version " + Quoted(whole) + " has a part too large for a 32-bit number: " + Quoted(part));
    }
    if (ec != std::errc() || end != part.data() + part.size()) {
        throw VersionParseError(
            "Version " + Quoted(whole) + " has a part that is not a decimal number: " + Quoted(part));
    }
    return value;
}

} // namespace

VersionNumber VersionNumber::Parse(std::string_view text)
{
    std::array<std::int32_t, kMaxParts> parts {kAbsent, kAbsent, kAbsent, kAbsent};
    std::size_t count = 0;
    std::size_t start = 0;
    // "1.2" gives the pieces "1" and "2"; a trailing dot, as in "1.2.", gives one more, empty
    // piece, which ParsePart rejects.
    while (true) {
        std::size_t dot = text.find('.', start);
        std::string_view part
            = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // Tested before the write below, so a fifth piece cannot index past the array.
        if (count == kMaxParts) {
            throw VersionParseError("Version " + Quoted(text) + " has more than 4 parts");
        }
        parts[count++] = ParsePart(text, part);
        if (dot == std::string_view::npos) {
            break;
        }
        start = dot + 1;
    }
    if (count < kMinParts) {
        throw VersionParseError("Version " + Quoted(text) + " has fewer than 2 parts");
    }
    return VersionNumber(parts[0], parts[1], parts[2], parts[3]);
}

VersionNumber::VersionNumber(std::int32_t major, std::int32_t minor, std::int32_t build, std::int32_t revision)
    : _major(major), _minor(minor), _build(build), _revision(revision)
{
    // PartCount returns 2 for a missing build without looking at the revision, which holds because
    // a revision without a build is refused here.
    if (major < 0 || minor < 0 || build < kAbsent || revision < kAbsent || (build == kAbsent && revision != kAbsent)) {
        throw std::invalid_argument("VersionNumber: parts must be non-negative, and a revision needs a build");
    }
}

int VersionNumber::PartCount() const noexcept
{
    if (_build == kAbsent) {
        return 2;
    }
    return _revision == kAbsent ? 3 : 4;
}

int VersionNumber::CompareTo(const VersionNumber& other) const noexcept
{
    // The defaulted comparison takes the members in declaration order and as numbers, so 1.10 is
    // higher than 1.9.
    auto order = *this <=> other;
    if (order < 0) {
        return -1;
    }
    return order > 0 ? 1 : 0;
}

std::string VersionNumber::ToString() const
{
    std::string out = std::to_string(_major) + "." + std::to_string(_minor);
    if (_build != kAbsent) {
        out += "." + std::to_string(_build);
    }
    if (_revision != kAbsent) {
        out += "." + std::to_string(_revision);
    }
    return out;
}

} // namespace GameCore
