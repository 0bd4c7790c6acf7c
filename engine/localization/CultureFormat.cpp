/*
 * Formats dates and numbers as UTF-8 text for a culture, using ICU for names, zones and number
 * styles. A culture code is first resolved to a canonical language tag, with English as the
 * fallback, and the tag selects a cached set of ICU objects. Date formatting reads calendar fields
 * in a time zone and then walks the pattern itself. Number formatting builds integer and exponent
 * forms directly and passes fixed, grouped and percent forms to ICU. One mutex guards the shared
 * caches, and helpers that are handed the caches expect the caller to hold it.
 */
#include "engine/localization/CultureFormat.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

#include <unicode/decimfmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/timezone.h>
#include <unicode/tznames.h>
#include <unicode/unistr.h>

namespace engine::localization {
namespace {

// Years 1..9999, the range of the date library the patterns come from.
constexpr std::int64_t kMinUnixSeconds = -62135596800;
// Both limits are inclusive and in UTC: 0001-01-01 00:00:00 and 9999-12-31 23:59:59.
constexpr std::int64_t kMaxUnixSeconds = 253402300799;

std::string ToUtf8(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

// ICU objects per culture, made on first use; everything runs on the main thread, the lock only
// keeps a stray other thread from corrupting the maps.
struct CultureData {
    icu::Locale locale;
    std::unique_ptr<icu::DateFormatSymbols> symbols;
    // Null if ICU could not make the format; FormatDecimal checks for that. The digit and grouping
    // settings of both formats change with each use, so they may only be touched under the lock.
    std::unique_ptr<icu::DecimalFormat> decimal;
    std::unique_ptr<icu::DecimalFormat> percent;
};

// The mutex is not recursive: a function that holds it must not call another one that locks it.
// Codes are cached as they were given and cultures by canonical tag, so "en_US" and "en-US" have
// two resolved entries but share one CultureData.
struct Caches {
    std::mutex mutex;
    std::map<std::string, std::string, std::less<>> resolved;
    std::map<std::string, std::unique_ptr<CultureData>, std::less<>> cultures;
    std::string zoneOverride;
};

Caches& GetCaches()
{
    static Caches caches;
    return caches;
}

// Compares the language alone, so a known language with an unusual region still passes. The check
// is needed because a tag can be well formed and yet name a language for which ICU has no data.
bool HasLanguageData(const icu::Locale& locale)
{
    if (locale.isBogus() || std::string_view(locale.getLanguage()).empty())
        return false;
    int32_t count = 0;
    const icu::Locale* available = icu::Locale::getAvailableLocales(count);
    for (int32_t i = 0; i < count; ++i)
        if (std::string_view(available[i].getLanguage()) == locale.getLanguage())
            return true;
    return false;
}

// Accepts underscores as well as hyphens: "pt_br" is read as "pt-br" and comes back as "pt-BR". A
// code that cannot be parsed or has no language data gives "en", and that answer is cached too, so
// the search through ICU's locales runs once per code.
std::string ResolveLocked(Caches& caches, std::string_view code)
{
    if (auto it = caches.resolved.find(code); it != caches.resolved.end())
        return it->second;
    std::string tag(code);
    for (char& c : tag)
        if (c == '_')
            c = '-';
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(tag, status);
    std::string result = "en";
    if (U_SUCCESS(status) && HasLanguageData(locale)) {
        status = U_ZERO_ERROR;
        std::string canonical = locale.toLanguageTag<std::string>(status);
        if (U_SUCCESS(status) && !canonical.empty())
            result = canonical;
    }
    caches.resolved.emplace(std::string(code), result);
    return result;
}

CultureData& Culture(Caches& caches, std::string_view code)
{
    // Looking up by resolved tag means that unknown codes share the English entry.
    const std::string tag = ResolveLocked(caches, code);
    auto it = caches.cultures.find(tag);
    if (it != caches.cultures.end())
        return *it->second;
    auto data = std::make_unique<CultureData>();
    UErrorCode status = U_ZERO_ERROR;
    data->locale = icu::Locale::forLanguageTag(tag, status);
    // ICU functions do nothing when the status they receive already holds a failure, so it is
    // reset before each independent step.
    status = U_ZERO_ERROR;
    data->symbols = std::make_unique<icu::DateFormatSymbols>(data->locale, status);
    // The assignment in the argument resets status and passes that same variable on. With the
    // English fallback symbols is never null, and its users rely on that.
    if (U_FAILURE(status))
        data->symbols = std::make_unique<icu::DateFormatSymbols>(icu::Locale::getEnglish(), status = U_ZERO_ERROR);
    status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> number(icu::NumberFormat::createInstance(data->locale, status));
    if (U_SUCCESS(status))
        data->decimal.reset(dynamic_cast<icu::DecimalFormat*>(number.release()));
    status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> percent(icu::NumberFormat::createPercentInstance(data->locale, status));
    if (U_SUCCESS(status))
        data->percent.reset(dynamic_cast<icu::DecimalFormat*>(percent.release()));
    // Half away from zero, as the number formats the entries were written for round.
    for (icu::DecimalFormat* format : {data->decimal.get(), data->percent.get()})
        if (format)
            format->setRoundingMode(icu::DecimalFormat::kRoundHalfUp);
    // The object is held by pointer and entries are never removed, so the returned reference stays
    // valid.
    return *caches.cultures.emplace(tag, std::move(data)).first->second;
}

std::string Symbol(const icu::UnicodeString* list, int32_t count, int index)
{
    if (!list || index < 0 || index >= count)
        return {};
    return ToUtf8(list[index]);
}

// The culture's month (0..11) or weekday (0 = Sunday) name; "" outside the range.
std::string CalendarName(const CultureData& data, bool month, int index, bool abbreviated)
{
    const auto width = abbreviated ? icu::DateFormatSymbols::ABBREVIATED : icu::DateFormatSymbols::WIDE;
    int32_t count = 0;
    if (month) {
        // FORMAT asks for the form used inside a full date, which in some languages differs from
        // the name standing alone.
        const icu::UnicodeString* months = data.symbols->getMonths(count, icu::DateFormatSymbols::FORMAT, width);
        return Symbol(months, count, index);
    }
    // ICU's weekday list starts with an empty entry; Sunday is 1.
    if (index < 0 || index > 6)
        return {};
    const icu::UnicodeString* days = data.symbols->getWeekdays(count, icu::DateFormatSymbols::FORMAT, width);
    return Symbol(days, count, index + 1);
}

std::unique_ptr<icu::TimeZone> MakeZone(std::string_view id)
{
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(
        icu::UnicodeString::fromUTF8(icu::StringPiece(id.data(), static_cast<int32_t>(id.size())))));
    // ICU answers an unrecognised id with its "unknown" zone instead of an error. Turning that
    // into null lets callers tell a bad id from a real zone.
    if (!zone || *zone == icu::TimeZone::getUnknown())
        return nullptr;
    return zone;
}

std::string DefaultZoneLocked(Caches& caches)
{
    // An override that ICU does not know gives UTC, not the host's zone.
    if (!caches.zoneOverride.empty())
        return MakeZone(caches.zoneOverride) ? caches.zoneOverride : std::string("UTC");
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
    if (!zone || *zone == icu::TimeZone::getUnknown())
        return "UTC";
    icu::UnicodeString id;
    zone->getID(id);
    std::string text = ToUtf8(id);
    // Callers get only the id and build the zone again from it, so an id that cannot be turned
    // back into a zone is replaced by UTC.
    return MakeZone(text) ? text : std::string("UTC");
}

// The zone's abbreviation at `when` ("EST", "EDT", "GMT+8"): the English short names of ICU's
// zone data, which stand for the tz abbreviations whatever the culture.
std::string ZoneAbbreviation(const icu::TimeZone& zone, UDate when)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::TimeZoneNames> names(icu::TimeZoneNames::createInstance(icu::Locale::getEnglish(), status));
    icu::UnicodeString id;
    zone.getID(id);
    int32_t raw = 0;
    int32_t dst = 0;
    // The false says that the time is UTC, not local. Both offsets come back in milliseconds; a
    // nonzero dst means that daylight time applies at that moment and selects the daylight name
    // below.
    zone.getOffset(when, false, raw, dst, status);
    if (U_SUCCESS(status) && names) {
        icu::UnicodeString name;
        names->getDisplayName(id, dst != 0 ? UTZNM_SHORT_DAYLIGHT : UTZNM_SHORT_STANDARD, when, name);
        if (!name.isEmpty())
            return ToUtf8(name);
    }
    // Reached when ICU has no short name. An offset of 19800000 ms is 330 minutes and gives
    // "GMT+5:30"; 28800000 ms is 480 minutes and gives "GMT+8".
    const int32_t offsetMinutes = (raw + dst) / 60000;
    if (offsetMinutes == 0)
        return id == icu::UnicodeString(u"UTC") || id == icu::UnicodeString(u"Etc/UTC") ? "UTC" : "GMT";
    char buffer[16];
    // The sign is printed separately, so hours and minutes are taken from the magnitude: -210
    // gives "GMT-3:30".
    const int32_t a = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    if (a % 60 == 0)
        std::snprintf(buffer, sizeof buffer, "GMT%c%d", offsetMinutes < 0 ? '-' : '+', a / 60);
    else
        std::snprintf(buffer, sizeof buffer, "GMT%c%d:%02d", offsetMinutes < 0 ? '-' : '+', a / 60, a % 60);
    return buffer;
}

// The width counts digits without the sign, so -5 at width 3 gives "-005". Longer values are never
// cut.
void AppendPadded(std::string& out, std::int64_t value, int width)
{
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (value < 0)
        out += '-';
    if (static_cast<int>(digits.size()) < width)
        out.append(static_cast<std::size_t>(width) - digits.size(), '0');
    out += digits;
}

// Integers as int64 (nullopt for fractions and non-numbers).
std::optional<std::int64_t> AsInteger(const engine::Value& value)
{
    switch (value.GetKind()) {
    case engine::Value::Kind::Int:
        return value.AsInt();
    case engine::Value::Kind::Int64:
        return value.AsInt64();
    default:
        return std::nullopt;
    }
}

// An Int64 beyond 2^53 may lose its last digits as a double, which is why the integer formats use
// AsInteger instead.
std::optional<double> AsNumber(const engine::Value& value)
{
    switch (value.GetKind()) {
    case engine::Value::Kind::Int:
        return value.AsInt();
    case engine::Value::Kind::Int64:
        return static_cast<double>(value.AsInt64());
    case engine::Value::Kind::Float:
        return static_cast<double>(value.AsFloat());
    case engine::Value::Kind::Double:
        return value.AsDouble();
    default:
        return std::nullopt;
    }
}

std::optional<std::string> FormatDecimal(icu::DecimalFormat* format, double number, int decimals, bool grouping)
{
    if (!format)
        return std::nullopt;
    // The format object is shared between calls, so all three settings are made each time;
    // otherwise the previous call's would remain. Equal minimum and maximum fix the number of
    // decimals: 3 with two decimals is "3.00".
    format->setGroupingUsed(grouping);
    format->setMinimumFractionDigits(decimals);
    format->setMaximumFractionDigits(decimals);
    icu::UnicodeString text;
    // Ties round away from zero as set in Culture: 0.125 with two decimals gives 0.13, where ICU's
    // default would give 0.12.
    format->format(number, text);
    return ToUtf8(text);
}

} // namespace

std::string CultureFormat::ResolveCulture(std::string_view code)
{
    if (code.empty())
        return "en";
    Caches& caches = GetCaches();
    std::lock_guard lock(caches.mutex);
    return ResolveLocked(caches, code);
}

// Unlike ResolveCulture, this reports an unknown code instead of replacing it with English, and it
// neither reads nor fills the caches.
bool CultureFormat::IsKnownCulture(std::string_view code)
{
    if (code.empty())
        return false;
    std::string tag(code);
    for (char& c : tag)
        if (c == '_')
            c = '-';
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(tag, status);
    return U_SUCCESS(status) && HasLanguageData(locale);
}

std::string CultureFormat::MonthName(std::string_view culture, int month, bool abbreviated)
{
    Caches& caches = GetCaches();
    std::lock_guard lock(caches.mutex);
    // Months count from 1 here and from 0 in CalendarName, so 0 and 13 both give an empty name.
    return CalendarName(Culture(caches, culture), true, month - 1, abbreviated);
}

std::string CultureFormat::DayName(std::string_view culture, int day, bool abbreviated)
{
    Caches& caches = GetCaches();
    std::lock_guard lock(caches.mutex);
    // Days already count from 0 for Sunday, so no shift is needed.
    return CalendarName(Culture(caches, culture), false, day, abbreviated);
}

namespace {

// 0: the morning's designator, 1: the afternoon's.
std::string Designator(std::string_view culture, int index)
{
    Caches& caches = GetCaches();
    std::lock_guard lock(caches.mutex);
    int32_t count = 0;
    const icu::UnicodeString* ampm = Culture(caches, culture).symbols->getAmPmStrings(count);
    return Symbol(ampm, count, index);
}

} // namespace

std::string CultureFormat::AmDesignator(std::string_view culture) { return Designator(culture, 0); }

std::string CultureFormat::PmDesignator(std::string_view culture) { return Designator(culture, 1); }

std::string CultureFormat::DefaultTimeZone()
{
    Caches& caches = GetCaches();
    std::lock_guard lock(caches.mutex);
    return DefaultZoneLocked(caches);
}

void CultureFormat::SetTimeZoneOverride(std::string zoneId)
{
    Caches& caches = GetCaches();
    std::lock_guard lock(caches.mutex);
    // Stored without a check; DefaultZoneLocked validates it at each use. An empty id brings back
    // the host's zone.
    caches.zoneOverride = std::move(zoneId);
}

bool CultureFormat::IsKnownTimeZone(std::string_view zoneId) { return !zoneId.empty() && MakeZone(zoneId) != nullptr; }

// Returns an empty string for a time outside the supported years or when ICU fails. An empty
// zoneId means the default zone.
std::string CultureFormat::FormatUnixSeconds(
    std::int64_t seconds, std::string_view pattern, std::string_view culture, std::string_view zoneId)
{
    if (seconds < kMinUnixSeconds || seconds > kMaxUnixSeconds)
        return {};
    Caches& caches = GetCaches();
    std::lock_guard lock(caches.mutex);
    CultureData& data = Culture(caches, culture);
    // The temporary string behind the view lives until the end of this statement, long enough for
    // MakeZone to copy the id.
    std::unique_ptr<icu::TimeZone> zone
        = MakeZone(zoneId.empty() ? std::string_view(DefaultZoneLocked(caches)) : zoneId);
    // An unknown zone id falls back to UTC, not to the default zone.
    if (!zone)
        zone = MakeZone("UTC");

    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar calendar(*zone, data.locale, status);
    if (U_FAILURE(status))
        return {};
    // Proleptic Gregorian: no switch to the Julian calendar before 1582.
    calendar.setGregorianChange(-8.64e15, status);
    // ICU counts time in milliseconds since 1970.
    const UDate when = static_cast<UDate>(seconds) * 1000.0;
    calendar.setTime(when, status);
    // The extended year has no era. The earliest supported second, seen in a zone west of UTC,
    // falls in year 0 instead of year 1 of the previous era.
    const int year = calendar.get(UCAL_EXTENDED_YEAR, status);
    // ICU's months start at 0 and its weekdays at 1; the adjustments give months 1 to 12 and
    // weekdays from 0 for Sunday.
    const int month = calendar.get(UCAL_MONTH, status) + 1;
    const int day = calendar.get(UCAL_DATE, status);
    const int weekday = calendar.get(UCAL_DAY_OF_WEEK, status) - 1;
    const int hour = calendar.get(UCAL_HOUR_OF_DAY, status);
    const int minute = calendar.get(UCAL_MINUTE, status);
    const int second = calendar.get(UCAL_SECOND, status);
    // One check covers all the calls above, because a failure stays in status and turns the later
    // ones into no-ops.
    if (U_FAILURE(status))
        return {};

    int32_t count = 0;
    // The designators are read directly because Designator would try to take the mutex already
    // held here.
    const icu::UnicodeString* ampm = data.symbols->getAmPmStrings(count);
    const std::string designator = Symbol(ampm, count, hour < 12 ? 0 : 1);
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    const int hour12 = hour % 12 == 0 ? 12 : hour % 12;

    std::string out;
    // The loop header has no step: each turn consumes a run of equal characters, a quoted part or
    // an escaped character, and advances i itself. "dd/MM" is handled as the runs "dd", "/" and
    // "MM".
    for (std::size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        std::size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c)
            ++run;
        switch (c) {
        case 'd':
        case 'M':
            // Three letters: the abbreviated name, four or more: the full name, else the number.
            if (run >= 3)
                out += CalendarName(data, c == 'M', c == 'M' ? month - 1 : weekday, run == 3);
            else
                AppendPadded(out, c == 'M' ? month : day, static_cast<int>(run));
            break;
        case 'y':
            // Two letters keep the last two digits, so 2005 gives "05". Any other count is a
            // minimum width for the whole year: "yyyy" turns 987 into "0987".
            if (run == 2)
                AppendPadded(out, year % 100, 2);
            else
                AppendPadded(out, year, static_cast<int>(run));
            break;
        case 'h':
        case 'H':
        case 'm':
        case 's': {
            // One letter: no leading zero; two or more: two digits.
            const int value = c == 'h' ? hour12 : c == 'H' ? hour : c == 'm' ? minute : second;
            AppendPadded(out, value, run >= 2 ? 2 : 1);
            break;
        }
        case 't':
            if (run >= 2)
                out += designator;
            else if (!designator.empty())
                out += designator.substr(0, 1);
            break;
        case 'x':
            // A run of x gives one abbreviation, whatever its length.
            out += ZoneAbbreviation(*zone, when);
            break;
        case '\'':
        case '"': {
            // Quoted text stands as written; an unclosed quote runs to the end.
            const std::size_t close = pattern.find(c, i + 1);
            const std::size_t end = close == std::string_view::npos ? pattern.size() : close;
            out += pattern.substr(i + 1, end - i - 1);
            // Moves past the closing quote, or to the end when there is none. The continue skips
            // the run step, which would count from the opening quote.
            i = end == pattern.size() ? end : end + 1;
            continue;
        }
        case '\\':
            if (i + 1 < pattern.size())
                out += pattern[i + 1];
            // A fixed step of two, so "\\d" style pairs yield the second character as plain text.
            // A lone backslash at the end writes nothing, and i then passes the end and stops the
            // loop.
            i += 2;
            continue;
        default:
            // Bytes of multi-byte UTF-8 characters match no case and are copied unchanged.
            out.append(run, c);
            break;
        }
        i += run;
    }
    return out;
}

// Returns nullopt when the value is not a number or the format does not apply to it, so the caller
// can tell this from formatted text. The format is one letter with up to two digits of precision.
std::optional<std::string> CultureFormat::FormatNumber(
    const engine::Value& value, std::string_view format, std::string_view culture)
{
    const std::optional<double> number = AsNumber(value);
    if (!number)
        return std::nullopt;
    // The general format is the value's own text, so the culture plays no part.
    if (format.empty() || format == "G" || format == "g")
        return value.ToString();
    const char letter = format[0];
    // -1 means that no precision was given, which differs from 0: "F" shows two decimals and "F0"
    // none.
    int precision = -1;
    if (format.size() > 1) {
        if (format.size() > 3)
            return std::nullopt;
        precision = 0;
        for (char c : format.substr(1)) {
            if (c < '0' || c > '9')
                return std::nullopt;
            precision = precision * 10 + (c - '0');
        }
    }
    const std::optional<std::int64_t> integer = AsInteger(value);
    switch (letter) {
    case 'D':
    case 'd': {
        if (!integer)
            return std::nullopt;
        std::string out;
        // Precision is the least number of digits: 42 with "D5" gives "00042".
        AppendPadded(out, *integer, precision < 0 ? 1 : precision);
        return out;
    }
    case 'X':
    case 'x': {
        if (!integer)
            return std::nullopt;
        char buffer[32];
        // A negative Int is narrowed to 32 bits first, so -1 prints as FFFFFFFF; as an Int64 it
        // prints sixteen F digits.
        std::snprintf(buffer, sizeof buffer, letter == 'X' ? "%llX" : "%llx",
            static_cast<unsigned long long>(*integer < 0 && value.GetKind() == engine::Value::Kind::Int
                    ? static_cast<std::uint32_t>(*integer)
                    : static_cast<std::uint64_t>(*integer)));
        std::string digits = buffer;
        if (precision > static_cast<int>(digits.size()))
            digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
        return digits;
    }
    case 'E':
    case 'e': {
        if (!std::isfinite(*number))
            return value.ToString();
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, letter == 'E' ? "%.*E" : "%.*e", precision < 0 ? 6 : precision, *number);
        // At least three exponent digits: 1.5E+003.
        std::string out = buffer;
        // The last sign belongs to the exponent, even for a negative number. 1500 with "E1" is
        // first "1.5E+03"; two digits follow the sign, so one zero is inserted to give "1.5E+003".
        const std::size_t sign = out.find_last_of("+-");
        if (sign != std::string::npos && sign > 0 && out.size() - sign - 1 < 3)
            out.insert(sign + 1, 3 - (out.size() - sign - 1), '0');
        return out;
    }
    case 'F':
    case 'f':
    case 'N':
    case 'n':
    case 'P':
    case 'p': {
        if (!std::isfinite(*number))
            return value.ToString();
        Caches& caches = GetCaches();
        // Held until the text is made, because FormatDecimal changes the settings of the cached
        // format.
        std::lock_guard lock(caches.mutex);
        CultureData& data = Culture(caches, culture);
        const int decimals = precision < 0 ? 2 : precision;
        // ICU's percent format multiplies by 100 itself, so 0.125 with "P1" gives "12.5%" in
        // English.
        if (letter == 'P' || letter == 'p')
            return FormatDecimal(data.percent.get(), *number, decimals, true);
        // N groups the digits and F does not: in English, 1234.5 gives "1,234.50" and "1234.50".
        return FormatDecimal(data.decimal.get(), *number, decimals, letter == 'N' || letter == 'n');
    }
    default:
        return std::nullopt;
    }
}

} // namespace engine::localization
