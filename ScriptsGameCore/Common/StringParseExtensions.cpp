/*
 * Turns text into numbers by checking the grammar by hand and reporting an Outcome, which two
 * wrappers translate for callers. The Parse methods go through Checked, which throws on failure;
 * the TryParse methods go through TryWith, which returns false and leaves 0. ParseReal and
 * ParseInteger do the work for both widths of each kind, so a change there affects the throwing
 * and the non-throwing methods alike.
 */
#include "ScriptsGameCore/Common/StringParseExtensions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace GameCore {
namespace {

enum class Outcome { Ok, Format, Overflow };

bool IsWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsWhite(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsWhite(s.back()))
        s.remove_suffix(1);
    return s;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal reads as many characters from b as a holds.
    // The casts matter because tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// Reads blanks, one optional sign, digits with an optional fraction and an optional exponent, or
// the words NaN and Infinity in either case. It does not return Overflow: values out of range
// become infinity or zero.
template<class F> Outcome ParseReal(std::string_view text, bool allowGroups, F& result)
{
    result = 0;
    std::string_view s = Trim(text);
    bool negative = false;
    // The sign is kept apart and applied at the end, since from_chars rejects a leading plus.
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (EqualsIgnoreCase(s, "NaN")) {
        result = std::numeric_limits<F>::quiet_NaN();
        return Outcome::Ok;
    }
    if (EqualsIgnoreCase(s, "Infinity")) {
        result = negative ? -std::numeric_limits<F>::infinity() : std::numeric_limits<F>::infinity();
        return Outcome::Ok;
    }
    // Checked by hand, so only the forms above pass; the cleaned digits go to from_chars.
    std::string clean;
    std::size_t i = 0;
    int integerDigits = 0, fractionDigits = 0;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            clean += c;
            ++integerDigits;
        } else if (c == ',' && allowGroups && integerDigits > 0) {
            // Commas are dropped wherever they follow an integer digit, without checking group
            // sizes: "1,234" gives 1234 and "1,2" gives 12.
            continue;
        } else {
            break;
        }
    }
    if (i < s.size() && s[i] == '.') {
        clean += '.';
        for (++i; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i, ++fractionDigits)
            clean += s[i];
    }
    // One digit on either side of the point is enough, so "5." and ".5" pass while "." and the
    // empty string fail.
    if (integerDigits + fractionDigits == 0)
        return Outcome::Format;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        clean += 'e';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            clean += s[i++];
        int exponentDigits = 0;
        for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i, ++exponentDigits)
            clean += s[i];
        if (exponentDigits == 0)
            return Outcome::Format;
    }
    // Leftover characters fail the whole text. With groups off, "1,234" stops at the comma and
    // ends here.
    if (i != s.size())
        return Outcome::Format;
    F value {};
    auto [end, error] = std::from_chars(clean.data(), clean.data() + clean.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Beyond the range is infinity; below the smallest magnitude is zero.
        auto e = clean.find('e');
        // As doubles, "1e400" has a '4' after the 'e' and becomes infinity, while "1e-400" has a
        // '-' and becomes zero.
        bool huge = e == std::string::npos || clean[e + 1] != '-';
        value = huge ? std::numeric_limits<F>::infinity() : F(0);
    } else if (error != std::errc() || end != clean.data() + clean.size()) {
        return Outcome::Format;
    }
    result = negative ? -value : value;
    return Outcome::Ok;
}

template<class I> Outcome ParseInteger(std::string_view text, I& result)
{
    result = 0;
    std::string_view s = Trim(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // The empty check is needed because all_of is true for an empty range, which would let "" or
    // "-" through as 0.
    if (s.empty()
        || !std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return Outcome::Format;
    // Accumulated toward the negative side, which holds the one extra value.
    I value = 0;
    for (char c : s) {
        I digit = static_cast<I>(c - '0');
        // Tests before multiplying, so the signed arithmetic cannot overflow. For Int32 with value
        // -214748364, digit 8 gives the limit -214748364 and passes, reaching -2147483648; digit 9
        // gives -214748363 and is refused.
        if (value < (std::numeric_limits<I>::min() + digit) / 10)
            return Outcome::Overflow;
        value = static_cast<I>(value * 10 - digit);
    }
    if (!negative) {
        // The minimum has no positive counterpart, so "2147483648" overflows an Int32 while
        // "-2147483648" is accepted.
        if (value == std::numeric_limits<I>::min())
            return Outcome::Overflow;
        value = static_cast<I>(-value);
    }
    result = value;
    return Outcome::Ok;
}

// Null text arrives as Format, so the Overflow branch can dereference the text. The kind appears
// in the overflow message alone.
template<class T> T Checked(Outcome outcome, T value, const std::optional<std::string>& text, const char* kind)
{
    if (outcome == Outcome::Ok)
        return value;
    if (outcome == Outcome::Overflow)
        throw OverflowError("Value was either too large or too small for " + std::string(kind) + ": '" + *text + "'.");
    throw FormatError(
        text ? "The input string '" + *text + "' was not in a correct format." : "The input string is null.");
}

// Parses into a local, so the caller's result stays 0 on null text or any failure.
template<class T, class P> bool TryWith(const std::optional<std::string>& text, T& result, P parse)
{
    result = 0;
    if (!text)
        return false;
    T value {};
    if (parse(*text, value) != Outcome::Ok)
        return false;
    result = value;
    return true;
}

} // namespace

float StringParseExtensions::ParseFloat(const std::optional<std::string>& text)
{
    float value = 0;
    // Groups are allowed here but not in TryParseFloat: "1,234" gives 1234 here and false there.
    // The double pair differs in the same way.
    Outcome outcome = text ? ParseReal(*text, true, value) : Outcome::Format;
    return Checked(outcome, value, text, "a float");
}

bool StringParseExtensions::TryParseFloat(const std::optional<std::string>& text, float& result)
{
    return TryWith(text, result, [](std::string_view s, float& v) { return ParseReal(s, false, v); });
}

double StringParseExtensions::ParseDouble(const std::optional<std::string>& text)
{
    double value = 0;
    Outcome outcome = text ? ParseReal(*text, true, value) : Outcome::Format;
    return Checked(outcome, value, text, "a double");
}

bool StringParseExtensions::TryParseDouble(const std::optional<std::string>& text, double& result)
{
    return TryWith(text, result, [](std::string_view s, double& v) { return ParseReal(s, false, v); });
}

std::int32_t StringParseExtensions::ParseInt(const std::optional<std::string>& text)
{
    std::int32_t value = 0;
    // Null is mapped to Format without calling the parser, so it raises FormatError just as
    // malformed text does.
    Outcome outcome = text ? ParseInteger(*text, value) : Outcome::Format;
    return Checked(outcome, value, text, "an Int32");
}

bool StringParseExtensions::TryParseInt(const std::optional<std::string>& text, std::int32_t& result)
{
    return TryWith(text, result, [](std::string_view s, std::int32_t& v) { return ParseInteger(s, v); });
}

std::int64_t StringParseExtensions::ParseLong(const std::optional<std::string>& text)
{
    std::int64_t value = 0;
    Outcome outcome = text ? ParseInteger(*text, value) : Outcome::Format;
    return Checked(outcome, value, text, "an Int64");
}

bool StringParseExtensions::TryParseLong(const std::optional<std::string>& text, std::int64_t& result)
{
    return TryWith(text, result, [](std::string_view s, std::int64_t& v) { return ParseInteger(s, v); });
}

} // namespace GameCore
