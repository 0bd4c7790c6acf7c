/*
 * Checks the translation of raw terminal bytes into key presses. The decoder keeps state between
 * calls: `Feed` returns the keys its bytes complete and holds back an unfinished escape sequence
 * or UTF-8 character, `HasPending` tells that something is held, and `Flush` settles it when no
 * more bytes are coming.
 */
#include "apps/launcher/KeyDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using launcher::KeyDecoder;
using launcher::TerminalKey;
using Kind = TerminalKey::Kind;
using Keys = std::vector<TerminalKey>;

TEST(KeyDecoderTest, BytesBecomeKeys)
{
    struct Case {
        const char* name;
        std::string bytes;
        Keys keys;
    };
    // A hex escape in a literal swallows any hex digits after it, so a new row may need its
    // literal split. In the broken UTF-8 row, 0xe6 announces three bytes but "x" follows: the
    // start becomes `Other`, "x" still counts, and the stray last byte gives no key.
    const Case cases[] = {
        {"arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {{Kind::Up}, {Kind::Down}, {Kind::Right}, {Kind::Left}}},
        {"application-mode arrows", "\x1bOA\x1bOD", {{Kind::Up}, {Kind::Left}}},
        {"tab and shift-tab", "\t\x1b[Z", {{Kind::Tab}, {Kind::BackTab}}},
        {"CR, LF, CR LF are one Enter each", "\r\n\r\n", {{Kind::Enter}, {Kind::Enter}}},
        {"the keypad's Enter", "\x1bOM", {{Kind::Enter}}},
        {"digits", "07", {{Kind::Digit, 0}, {Kind::Digit, 7}}},
        {"modified arrow and function key are other keys", "\x1b[1;5A\x1b[15~", {{Kind::Other}, {Kind::Other}}},
        {"escape before another key", "\x1bq", {{Kind::Escape}, {Kind::Char, 0, "q"}}},
        {"printable characters", "a Z", {{Kind::Char, 0, "a"}, {Kind::Char, 0, " "}, {Kind::Char, 0, "Z"}}},
        {"one key per UTF-8 character", "\xe6\xbc\xa2\xc3\xa9", {{Kind::Char, 0, "\xe6\xbc\xa2"}, {Kind::Char, 0, "\xc3\xa9"}}},
        {"a broken UTF-8 character is another key", "\xe6x\xbc", {{Kind::Other}, {Kind::Char, 0, "x"}}},
        {"backspace as DEL and as BS", "\x7f\x08", {{Kind::Backspace}, {Kind::Backspace}}},
        {"other control bytes", "\x01\x1f", {{Kind::Other}, {Kind::Other}}},
    };
    for (const Case& c : cases) {
        // A new decoder for each row, so nothing held back can reach the next.
        KeyDecoder decoder;
        EXPECT_EQ(decoder.Feed(c.bytes), c.keys) << c.name;
        EXPECT_FALSE(decoder.HasPending()) << c.name;
    }
}

TEST(KeyDecoderTest, ASequenceSplitBetweenReadsIsCompleted)
{
    KeyDecoder decoder;
    // The digit comes out at once; the escape byte waits, since it may begin a sequence.
    EXPECT_TRUE(decoder.Feed("1\x1b").size() == 1);
    EXPECT_TRUE(decoder.HasPending());
    EXPECT_EQ(decoder.Feed("[C"), (Keys {{Kind::Right}}));
    EXPECT_TRUE(decoder.Feed("\x1b[1;").empty());
    EXPECT_EQ(decoder.Feed("2B"), (Keys {{Kind::Other}}));
    // A character split between reads, too.
    EXPECT_TRUE(decoder.Feed("\xe6\xbc").empty());
    EXPECT_EQ(decoder.Feed("\xa2"), (Keys {{Kind::Char, 0, "\xe6\xbc\xa2"}}));
}

TEST(KeyDecoderTest, ALoneEscapeIsEscapeOnceNothingFollows)
{
    KeyDecoder decoder;
    EXPECT_TRUE(decoder.Feed("\x1b").empty());
    EXPECT_EQ(decoder.Flush(), (Keys {{Kind::Escape}}));
    // The first flush cleared the state, so Escape is not reported twice.
    EXPECT_TRUE(decoder.Flush().empty());
    // A sequence broken off for good is dropped, not read as Escape.
    EXPECT_TRUE(decoder.Feed("\x1b[").empty());
    EXPECT_TRUE(decoder.Flush().empty());
}

} // namespace
