/*
 * Follows text from raw bytes to terminal lines. Clean removes escape sequences and control
 * characters and repairs broken UTF-8; Fit, FitEnd and Wrap then cut by display columns, not by
 * bytes or characters. Shortened text is marked with an ellipsis, the bytes e2 80 a6. Clean and
 * Wrap also report a cut, and Clean's report can be passed on to Wrap.
 */
#include "apps/launcher/TerminalText.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include <unicode/utf8.h>

namespace {

using launcher::TerminalText;

struct CleanCase {
    const char* name;
    std::string in;
    std::string out;
};

TEST(TerminalTextTest, EscapeSequencesAndControlsNeverPassThrough)
{
    // Some literals are split because a hex escape takes every hex digit that follows: "\x9b"
    // directly before "2Jy" would be read as one longer escape.
    const CleanCase cases[] = {
        {"colour CSI", "\x1b[31mred\x1b[0m", "red"},
        {"cursor moves and clears", "a\x1b[2J\x1b[10;10Hb\x1b[K", "ab"},
        {"window title OSC ended by BEL", "\x1b]0;owned\x07ok", "ok"},
        {"OSC ended by ST", "\x1b]8;;http://x\x1b\\link", "link"},
        {"DCS string", "\x1bPq#0;2;0;0;0\x1b\\after", "after"},
        {"charset select", "\x1b(Bx", "x"},
        {"8-bit CSI",
            "\xc2\x9b"
            "2Jy",
            "y"},
        {"8-bit OSC",
            "\xc2\x9d"
            "0;t\x07z",
            "z"},
        {"other C1 control",
            "a\xc2\x85"
            "b",
            "ab"},
        {"bell, backspace, DEL",
            "a\x07"
            "b\x08"
            "c\x7f"
            "d",
            "abcd"},
        {"carriage return dropped, line break kept", "one\r\ntwo", "one\ntwo"},
        {"tab is a space", "a\tb", "a b"},
        {"unterminated OSC swallows the rest", "x\x1b]2;never ends", "x"},
        {"lone ESC at the end", "end\x1b", "end"},
        {"invalid UTF-8 replaced",
            "a\xff"
            "b",
            "a\xef\xbf\xbd"
            "b"},
        {"line separator is a break",
            "a\xe2\x80\xa8"
            "b",
            "a\nb"},
        {"CJK kept", "\xe6\xbc\xa2\xe5\xad\x97", "\xe6\xbc\xa2\xe5\xad\x97"},
    };
    for (const CleanCase& c : cases) {
        const TerminalText::Cleaned cleaned = TerminalText::Clean(c.in);
        EXPECT_EQ(cleaned.text, c.out) << c.name;
        // Removing controls is not a cut; the flag is for text lost to the size limit.
        EXPECT_FALSE(cleaned.cut) << c.name;
    }
}

// Whatever the bytes, the result is valid UTF-8 holding no control character but the line break.
TEST(TerminalTextTest, RandomBytesComeOutPrintable)
{
    // The fixed seed makes a failure repeatable.
    std::mt19937 random(13);
    std::string noise;
    for (int i = 0; i < 200000; ++i) {
        noise.push_back(static_cast<char>(random() % 256));
    }
    // Sequence starters often, so the parser's paths all run.
    for (std::size_t i = 0; i < noise.size(); i += 37) {
        noise[i] = '\x1b';
    }
    // A bad byte can become a three-byte replacement character, so the limit is three times the
    // input; a smaller one might leave part of the noise unchecked.
    const std::string clean = TerminalText::Clean(noise, noise.size() * 3).text;
    int32_t pos = 0;
    const auto length = static_cast<int32_t>(clean.size());
    while (pos < length) {
        UChar32 c = 0;
        // Moves pos past one code point and sets c negative if the bytes are ill-formed.
        U8_NEXT(clean.data(), pos, length, c);
        ASSERT_GE(c, 0) << "ill-formed UTF-8 at " << pos;
        // Rules out the controls below 0x20 except the line break, DEL, and the range 0x80 to
        // 0x9F.
        ASSERT_TRUE(c == '\n' || (c >= 0x20 && c != 0x7F && (c < 0x80 || c >= 0xA0))) << "code point " << c;
    }
}

TEST(TerminalTextTest, WidthsCountDisplayColumns)
{
    EXPECT_EQ(TerminalText::Width("abc"), 3);
    EXPECT_EQ(TerminalText::Width("\xe6\xbc\xa2\xe5\xad\x97"), 4); // two CJK ideographs
    EXPECT_EQ(TerminalText::Width("\xef\xbc\xa1"), 2); // full-width A
    EXPECT_EQ(TerminalText::Width("e\xcc\x81"), 1); // e + combining acute
    EXPECT_EQ(TerminalText::Width("a\xe2\x80\x8b"
                                  "b"),
        2); // zero-width space
    EXPECT_EQ(TerminalText::Width("\xea\xb0\x80"), 2); // a Hangul syllable
}

TEST(TerminalTextTest, CutsRespectWideCharacters)
{
    const std::string kanji = "\xe6\xbc\xa2\xe5\xad\x97\xe6\xbc\xa2\xe5\xad\x97"; // 4 ideographs, 8 columns
    // Two ideographs take 4 columns and the ellipsis the fifth.
    const std::string fit = TerminalText::Fit(kanji, 5);
    EXPECT_EQ(fit, "\xe6\xbc\xa2\xe5\xad\x97\xe2\x80\xa6");
    EXPECT_LE(TerminalText::Width(fit), 5);
    EXPECT_EQ(TerminalText::Fit(kanji, 8), kanji);
    // Keeping the end: "…" then what fits of the last characters.
    EXPECT_EQ(TerminalText::FitEnd(kanji, 5), "\xe2\x80\xa6\xe6\xbc\xa2\xe5\xad\x97");
    EXPECT_EQ(TerminalText::FitEnd(kanji, 8), kanji);
    // Seven characters and the ellipsis fill the 8 columns.
    EXPECT_EQ(TerminalText::FitEnd("mail@example.org_", 8), "\xe2\x80\xa6" "le.org_");
    // With no columns there is no room even for the ellipsis.
    EXPECT_EQ(TerminalText::FitEnd("abc", 0), "");

    // Three columns hold one ideograph; a second would need a fourth, so each line stays one
    // column short.
    const TerminalText::Wrapped wrapped = TerminalText::Wrap(kanji, 3, 10);
    ASSERT_EQ(wrapped.lines.size(), 4u);
    for (const std::string& line : wrapped.lines) {
        EXPECT_EQ(TerminalText::Width(line), 2);
    }
    EXPECT_FALSE(wrapped.cut);
}

TEST(TerminalTextTest, WrapsAtSpacesAndKeepsLineBreaks)
{
    // The space at the break belongs to neither line.
    EXPECT_EQ(
        TerminalText::Wrap("the quick brown fox", 10, 5).lines, (std::vector<std::string> {"the quick", "brown fox"}));
    // A word longer than the line is split at the width, as there is no space to break at.
    EXPECT_EQ(TerminalText::Wrap("abcdefghijkl", 5, 5).lines, (std::vector<std::string> {"abcde", "fghij", "kl"}));
    // An empty line in the middle is kept, while the final line break adds none.
    EXPECT_EQ(TerminalText::Wrap("one\n\ntwo\n", 10, 5).lines, (std::vector<std::string> {"one", "", "two"}));
    const TerminalText::Wrapped cut = TerminalText::Wrap("a\nb\nc\nd", 10, 2);
    // Four lines go into two, so the last one kept carries the ellipsis.
    EXPECT_EQ(cut.lines, (std::vector<std::string> {"a", "b\xe2\x80\xa6"}));
    EXPECT_TRUE(cut.cut);
    // Fit makes a single line, so the break turns into a space.
    EXPECT_EQ(TerminalText::Fit("two\nlines", 20), "two lines");
}

TEST(TerminalTextTest, AnAnnouncementOfSeveralMegabytesIsCutToTheScreen)
{
    std::string huge;
    while (huge.size() < 5 * 1024 * 1024) {
        // Escape sequences in every repetition make Clean work all through the text, not just at
        // its start.
        huge += "Server maintenance tonight \x1b[5m!\x1b[0m ";
    }
    const TerminalText::Cleaned cleaned = TerminalText::Clean(huge);
    EXPECT_TRUE(cleaned.cut);
    EXPECT_LE(cleaned.text.size(), TerminalText::kMaxCleanBytes);
    // Passes on that Clean already dropped text, so the ellipsis is due even if the rest were to
    // fit.
    const TerminalText::Wrapped wrapped = TerminalText::Wrap(cleaned.text, 80, 10, cleaned.cut);
    ASSERT_EQ(wrapped.lines.size(), 10u);
    for (const std::string& line : wrapped.lines) {
        EXPECT_LE(TerminalText::Width(line), 80);
    }
    EXPECT_TRUE(wrapped.lines.back().ends_with("\xe2\x80\xa6"));
}

} // namespace
