/*
 * Turns numbers and flags into display text in two stages: std::to_chars writes
 * culture-independent digits, then AppendLocalized swaps the point and the signs for the culture's
 * own symbols. Those symbols are loaded through ICU on first use and shared by the integer and
 * float formatters. FormatFloat also chooses between plain and exponent form; booleans skip both
 * stages.
 */
#include "ScriptsGameCore/Components/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "engine/core/CultureInfo.h"

namespace GameCore::NumberText {
namespace {

// The initial values stay in force when the culture has no name or ICU cannot load its symbols.
struct CultureSymbols {
    std::string minus = "-";
    std::string plus = "+";
    std::string decimal = ".";
    std::string nan = "NaN";
    std::string infinity = "\xE2\x88\x9E";
};

std::string ToUtf8(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

// The culture is fixed for the process, so its symbols are read once.
const CultureSymbols& Symbols()
{
    static const CultureSymbols symbols = [] {
        CultureSymbols s;
        std::string name = engine::CultureInfo::CurrentCultureName();
        if (name.empty())
            return s;
        UErrorCode status = U_ZERO_ERROR;
        icu::DecimalFormatSymbols icuSymbols(icu::Locale::forLanguageTag(name, status), status);
        if (U_FAILURE(status))
            return s;
        s.minus = ToUtf8(icuSymbols.getSymbol(icu::DecimalFormatSymbols::kMinusSignSymbol));
        s.plus = ToUtf8(icuSymbols.getSymbol(icu::DecimalFormatSymbols::kPlusSignSymbol));
        s.decimal = ToUtf8(icuSymbols.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
        s.nan = ToUtf8(icuSymbols.getSymbol(icu::DecimalFormatSymbols::kNaNSymbol));
        s.infinity = ToUtf8(icuSymbols.getSymbol(icu::DecimalFormatSymbols::kInfinitySymbol));
        return s;
    }();
    return symbols;
}

// Symbols are appended as strings because a culture's sign can take several UTF-8 bytes. With a
// comma as decimal separator and a plain minus, "-1.5" becomes "-1,5".
void AppendLocalized(std::string& out, std::string_view digits)
{
    const CultureSymbols& s = Symbols();
    for (char c : digits) {
        if (c == '.')
            out += s.decimal;
        else if (c == '-')
            out += s.minus;
        else if (c == '+')
            out += s.plus;
        else
            out += c;
    }
}

} // namespace

std::string FormatInteger(std::int32_t value)
{
    // The longest value, -2147483648, takes 11 characters, so the conversion cannot run out of
    // room.
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    std::string out;
    AppendLocalized(out, std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
    return out;
}

std::string FormatFloat(float value)
{
    const CultureSymbols& s = Symbols();
    // NaN and infinity must leave before the parsing below, which relies on an 'e' that
    // std::to_chars does not write for them.
    if (std::isnan(value))
        return s.nan;
    if (std::isinf(value))
        return value < 0 ? s.minus + s.infinity : s.infinity;

    // The shortest digits, read from the scientific form, decide the exponent.
    char buffer[64];
    auto sci = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::scientific);
    std::string_view text(buffer, static_cast<std::size_t>(sci.ptr - buffer));
    std::size_t e = text.find('e');
    int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    // Digits before the decimal point beyond the shortest digits (and at least 7) switch to the
    // exponent form, as do more than four zeros after it.
    std::size_t mantissaEnd = e;
    int digits = 0;
    for (std::size_t i = 0; i < mantissaEnd; ++i)
        digits += text[i] >= '0' && text[i] <= '9';
    std::string out;
    // 1234567 has exponent 6, and its 7 places fit the limit of 7, so it stays plain; 10000000
    // needs 8 places with one shortest digit and becomes 1E+07. 16777216 also needs 8, but its 8
    // shortest digits raise the limit.
    if (exponent >= -4 && exponent + 1 <= std::max(digits, 7)) {
        auto fixed = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed);
        AppendLocalized(out, std::string_view(buffer, static_cast<std::size_t>(fixed.ptr - buffer)));
        return out;
    }
    AppendLocalized(out, text.substr(0, e));
    out += 'E';
    out += exponent < 0 ? s.minus : s.plus;
    int magnitude = std::abs(exponent);
    // The exponent gets at least two digits, as in 1E-05.
    if (magnitude < 10)
        out += '0';
    out += std::to_string(magnitude);
    return out;
}

std::string FormatBoolean(bool value) { return value ? "True" : "False"; }

} // namespace GameCore::NumberText
