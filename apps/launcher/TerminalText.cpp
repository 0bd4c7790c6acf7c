/*
 * Filters, measures and cuts text for a terminal. Clean pulls code points from SafeCodepoints,
 * which drops escape sequences and controls, and encodes the rest again; Width, Wrap, Fit and
 * FitEnd walk the result with ForEachCodepoint. Those four do no filtering of their own, so
 * outside text has to go through Clean first. Column counts come from CodepointWidth, and
 * WithEllipsis makes the cut for both Wrap and Fit. No state outlives a call.
 */
#include "apps/launcher/TerminalText.h"

#include <algorithm>
#include <optional>
#include <vector>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace launcher {

namespace {

constexpr char32_t kEscape = 0x1B;
constexpr char32_t kBell = 0x07;
constexpr char32_t kReplacement = 0xFFFD;
// 8-bit controls that open a sequence, as terminals in UTF-8 mode read them.
constexpr char32_t kC1Csi = 0x9B;
constexpr char32_t kC1StringTerminator = 0x9C;
// The largest int32_t, so sizes capped to it can be cast to the 32-bit offsets that the ICU macros
// take.
constexpr std::size_t kMaxWalk = 0x7FFFFFFF;

bool OpensString(char32_t c) { return c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_'; }
// The 8-bit forms of the characters in OpensString: each is the 7-bit one plus 0x40, so ']' (0x5D)
// becomes 0x9D.
bool OpensC1String(char32_t c) { return c == 0x9D || c == 0x90 || c == 0x98 || c == 0x9E || c == 0x9F; }

// Code points of outside text, with escape sequences and controls taken out.
class SafeCodepoints {
public:
    // ICU walks with 32-bit offsets; nothing past that much would ever be shown anyway.
    explicit SafeCodepoints(std::string_view text) : text_(text.substr(0, kMaxWalk)) { }

    // The next printable code point or '\n'; none at the end.
    std::optional<char32_t> Next()
    {
        while (auto c = Raw()) {
            if (*c == kEscape) {
                SkipEscape();
            } else if (*c == kC1Csi) {
                SkipCsi();
            } else if (OpensC1String(*c)) {
                SkipString();
            } else if (*c == '\n' || *c == 0x2028 || *c == 0x2029) {
                return U'\n';
            } else if (*c == '\t') {
                // The sequence openers had to be tested before this range, which contains them:
                // dropped here as plain controls, they would leave their parameters behind as
                // visible text. A carriage return also goes here, so "\r\n" comes out as one line
                // break.
                return U' ';
            } else if (*c < 0x20 || (*c >= 0x7F && *c < 0xA0)) {
                continue;
            } else {
                return c;
            }
        }
        return std::nullopt;
    }

private:
    std::optional<char32_t> Raw()
    {
        if (static_cast<std::size_t>(pos_) >= text_.size()) {
            return std::nullopt;
        }
        UChar32 c = 0;
        const auto length = static_cast<int32_t>(text_.size());
        // U8_NEXT moves pos_ past what it read and gives a negative value for malformed bytes, so
        // bad input still makes progress and the loops end.
        U8_NEXT(text_.data(), pos_, length, c);
        return c < 0 ? kReplacement : static_cast<char32_t>(c);
    }
    std::optional<char32_t> Peek()
    {
        const int32_t at = pos_;
        auto c = Raw();
        pos_ = at;
        return c;
    }
    // After ESC: a CSI, a string control, or ESC with intermediates and one final character.
    void SkipEscape()
    {
        // An ESC that ends the text simply disappears.
        const auto c = Peek();
        if (!c) {
            return;
        }
        if (*c == '[') {
            Raw();
            SkipCsi();
        } else if (OpensString(*c)) {
            Raw();
            SkipString();
        } else {
            // For ESC ( B, the loop takes '(' (0x28) as an intermediate and the step after it
            // takes 'B' (0x42) as the final character.
            while (auto i = Peek()) {
                if (*i < 0x20 || *i > 0x2F) {
                    break;
                }
                Raw();
            }
            // Anything that cannot be a final character stays unread, so a line break after a
            // broken escape is still returned by Next.
            if (auto f = Peek(); f && *f >= 0x30 && *f <= 0x7E) {
                Raw();
            }
        }
    }
    // Parameters and intermediates, then the final character; a sequence broken off by anything
    // else ends there.
    void SkipCsi()
    {
        // In "[31mred" after an ESC, '3' and '1' are parameters and 'm' is the final character,
        // which leaves "red". Peek keeps a character that breaks the sequence off, so a new ESC
        // there is handled as the start of its own sequence.
        while (auto c = Peek()) {
            if (*c >= 0x20 && *c <= 0x3F) {
                Raw();
                continue;
            }
            if (*c >= 0x40 && *c <= 0x7E) {
                Raw();
            }
            return;
        }
    }
    // Up to BEL, ST (ESC \ or 8-bit) or the end of the text.
    void SkipString()
    {
        while (auto c = Raw()) {
            if (*c == kBell || *c == kC1StringTerminator) {
                return;
            }
            if (*c == kEscape) {
                if (auto n = Peek(); n && *n == '\\') {
                    Raw();
                }
                return;
            }
        }
    }

    std::string_view text_;
    int32_t pos_ = 0;
};

void Append(std::string& out, char32_t c)
{
    char buffer[U8_MAX_LENGTH];
    int32_t length = 0;
    UBool error = false;
    U8_APPEND(buffer, length, U8_MAX_LENGTH, static_cast<UChar32>(c), error);
    // A code point that UTF-8 cannot encode adds nothing to the output.
    if (!error) {
        out.append(buffer, static_cast<std::size_t>(length));
    }
}

// Code points of text that is already safe.
template<class F> void ForEachCodepoint(std::string_view text, F&& f)
{
    int32_t pos = 0;
    const auto length = static_cast<int32_t>(std::min(text.size(), kMaxWalk));
    while (pos < length) {
        const int32_t start = pos;
        UChar32 c = 0;
        U8_NEXT(text.data(), pos, length, c);
        // The callback gets the code point and its byte range, end excluded, so callers can copy
        // the original bytes; returning false stops the walk.
        if (!f(c < 0 ? kReplacement : static_cast<char32_t>(c), static_cast<std::size_t>(start),
                static_cast<std::size_t>(pos))) {
            return;
        }
    }
}

// `line` shortened to leave room for the ellipsis within `width`, then the ellipsis.
std::string WithEllipsis(std::string_view line, int width)
{
    std::string out;
    int used = 0;
    // One column is kept for the ellipsis: "hello" at width 5 has room for 4 and becomes "hell…".
    const int room = std::max(0, width - 1);
    ForEachCodepoint(line, [&](char32_t c, std::size_t from, std::size_t to) {
        const int w = TerminalText::CodepointWidth(c);
        if (used + w > room) {
            return false;
        }
        used += w;
        out.append(line.substr(from, to - from));
        return true;
    });
    // Spaces before the ellipsis go, so "abc def" at width 5 gives "abc…" and not "abc …".
    while (!out.empty() && out.back() == ' ') {
        out.pop_back();
    }
    if (width > 0) {
        out.append(TerminalText::kEllipsis);
    }
    return out;
}

} // namespace

// Columns by Unicode category and East Asian width. Characters of ambiguous width count as one,
// the ellipsis among them, which matches the single column the cutting code reserves for it.
int TerminalText::CodepointWidth(char32_t c)
{
    const auto cp = static_cast<UChar32>(c);
    const auto category = u_charType(cp);
    if (category == U_NON_SPACING_MARK || category == U_ENCLOSING_MARK || category == U_FORMAT_CHAR) {
        return 0;
    }
    // Hangul vowels and final consonants join the syllable before them.
    if (c >= 0x1160 && c <= 0x11FF) {
        return 0;
    }
    const auto eastAsian = u_getIntPropertyValue(cp, UCHAR_EAST_ASIAN_WIDTH);
    return eastAsian == U_EA_WIDE || eastAsian == U_EA_FULLWIDTH ? 2 : 1;
}

int TerminalText::Width(std::string_view safeText)
{
    int width = 0;
    ForEachCodepoint(safeText, [&](char32_t c, std::size_t, std::size_t) {
        // A line break takes no column here, while Fit and FitEnd count one because they print it
        // as a space.
        width += c == '\n' ? 0 : CodepointWidth(c);
        return true;
    });
    return width;
}

TerminalText::Cleaned TerminalText::Clean(std::string_view text, std::size_t maxBytes)
{
    Cleaned cleaned;
    SafeCodepoints points(text);
    while (auto c = points.Next()) {
        // Tested with the encoded length before appending, so a character is never split: with a
        // limit of 4, "abc€" needs 3 + 3 bytes and stops at "abc". The limit counts output bytes,
        // so removed sequences do not use it up, and a malformed byte costs the three bytes of
        // U+FFFD.
        if (cleaned.text.size() + U8_LENGTH(static_cast<UChar32>(*c)) > maxBytes) {
            cleaned.cut = true;
            break;
        }
        Append(cleaned.text, *c);
    }
    return cleaned;
}

TerminalText::Wrapped TerminalText::Wrap(std::string_view safeText, int width, int maxLines, bool alreadyCut)
{
    Wrapped wrapped;
    // There is no line to carry an ellipsis, so only the flag tells that text was lost.
    if (width <= 0 || maxLines <= 0) {
        wrapped.cut = !safeText.empty() || alreadyCut;
        return wrapped;
    }
    std::string line;
    int lineWidth = 0;
    // Where the line may break: the byte just after its last space, and the width before it.
    std::optional<std::size_t> breakAt;
    int widthAtBreak = 0;
    bool full = false;
    const auto push = [&](std::string text) {
        // Set only when one line too many arrives, so a text of exactly maxLines lines is not
        // marked as cut.
        if (static_cast<int>(wrapped.lines.size()) == maxLines) {
            full = true;
            return;
        }
        wrapped.lines.push_back(std::move(text));
    };
    ForEachCodepoint(safeText, [&](char32_t c, std::size_t from, std::size_t to) {
        if (c == '\n') {
            push(std::move(line));
            line.clear();
            lineWidth = 0;
            breakAt.reset();
            return !full;
        }
        const int w = CodepointWidth(c);
        if (lineWidth + w > width) {
            // A break before which nothing has any width is not used, since it would put out a
            // blank line; a long word after a leading space is split instead.
            if (breakAt && widthAtBreak > 0) {
                std::string rest = line.substr(*breakAt);
                std::string head = line.substr(0, *breakAt - 1);
                push(std::move(head));
                line = std::move(rest);
                // "hello world" at width 8 overflows at 'r' with "hello wo" in the line: breakAt
                // is 6 and widthAtBreak 5, so "hello" goes out, "wo" stays and the width falls
                // from 8 to 8 - (5 + 1) = 2.
                lineWidth -= widthAtBreak + 1;
            } else {
                push(std::move(line));
                line.clear();
                lineWidth = 0;
            }
            breakAt.reset();
            if (full) {
                return false;
            }
            // The line was split just before this space, which the break replaces: "abcdefg hij"
            // at width 7 continues with "hij", not " hij".
            if (c == ' ' && line.empty()) {
                return true;
            }
        }
        if (c == ' ') {
            widthAtBreak = lineWidth;
            breakAt = line.size() + 1;
        }
        line.append(safeText.substr(from, to - from));
        lineWidth += w;
        return true;
    });
    if (!full && !line.empty()) {
        push(std::move(line));
    }
    // A text that ends with a line break has no empty line after it.
    while (!full && !wrapped.lines.empty() && wrapped.lines.back().empty()) {
        wrapped.lines.pop_back();
    }
    wrapped.cut = full || alreadyCut;
    if (wrapped.cut && !wrapped.lines.empty()) {
        wrapped.lines.back() = WithEllipsis(wrapped.lines.back(), width);
    }
    return wrapped;
}

std::string TerminalText::Fit(std::string_view safeText, int width, bool alreadyCut)
{
    std::string line;
    int used = 0;
    bool cut = alreadyCut;
    ForEachCodepoint(safeText, [&](char32_t c, std::size_t from, std::size_t to) {
        const int w = c == '\n' ? 1 : CodepointWidth(c);
        if (used + w > width) {
            cut = true;
            return false;
        }
        used += w;
        if (c == '\n') {
            line.push_back(' ');
        } else {
            line.append(safeText.substr(from, to - from));
        }
        return true;
    });
    // The collected line may already fill the width, so it is shortened once more: "abcdef" at
    // width 4 stops at "abcd" and becomes "abc…". With alreadyCut, a text that fits still gets its
    // ellipsis.
    return cut ? WithEllipsis(line, width) : line;
}

std::string TerminalText::FitEnd(std::string_view safeText, int width)
{
    struct Point {
        std::size_t from, to;
        int width;
    };
    // UTF-8 is walked forwards, so the ranges and widths are collected first and then taken from
    // the back.
    std::vector<Point> points;
    int total = 0;
    ForEachCodepoint(safeText, [&](char32_t c, std::size_t from, std::size_t to) {
        const int w = c == '\n' ? 1 : CodepointWidth(c);
        points.push_back({from, to, w});
        total += w;
        return true;
    });
    if (total <= width) {
        return Fit(safeText, width);
    }
    const int room = std::max(0, width - 1);
    int used = 0;
    std::size_t first = points.size();
    // For "abcdef" at width 4, room is 3 and the loop stops at first = 3, giving "…def".
    while (first > 0 && used + points[first - 1].width <= room) {
        used += points[--first].width;
    }
    std::string line = width > 0 ? std::string(kEllipsis) : std::string();
    for (std::size_t i = first; i < points.size(); ++i) {
        const std::string_view part = safeText.substr(points[i].from, points[i].to - points[i].from);
        line.append(part == "\n" ? " " : part);
    }
    return line;
}

} // namespace launcher
