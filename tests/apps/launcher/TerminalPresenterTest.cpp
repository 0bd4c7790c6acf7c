/*
 * Sends statuses, progress, prompts and outcomes to TerminalPresenter and compares the text it
 * writes to a string stream, under a clock moved by hand. Prompt shows the question and keeps the
 * callback; the answer arrives in a later Poll, from a typed line, from --yes or from the
 * fallback. Keyboard input comes through a pipe, which lets a test send half a line or end the
 * input.
 */
#include "apps/launcher/TerminalPresenter.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "apps/launcher/KeyboardInput.h"

namespace {

using launcher::KeyboardInput;
using launcher::TerminalPresenter;

// A keyboard fed through a pipe, typed into by the test.
class Keys {
public:
    Keys()
    {
        if (::pipe(fds_) != 0) {
            throw std::runtime_error("pipe");
        }
    }
    ~Keys()
    {
        ::close(fds_[0]);
        CloseWriting();
    }
    void Type(const std::string& text)
    {
        // The texts are short enough for the pipe's buffer, so the write does not block although
        // nobody is reading yet.
        ASSERT_EQ(::write(fds_[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    // Closing the only write end is what the reader sees as end of input. The -1 keeps the
    // destructor from closing the descriptor again after a test has done so.
    void CloseWriting()
    {
        if (fds_[1] >= 0) {
            ::close(fds_[1]);
            fds_[1] = -1;
        }
    }
    int ReadEnd() const { return fds_[0]; }

private:
    int fds_[2] {-1, -1};
};

// The stream and the clock are declared before the view, which refers to both. The clock lambda
// captures this, so the object has to stay where it was built. The 10 is the bar width seen in the
// expected texts.
struct Presenter {
    explicit Presenter(bool interactive = false, bool assumeYes = false, KeyboardInput* input = nullptr)
        : view(out, input, {interactive, assumeYes, 10}, [this] { return now; })
    {
    }
    std::ostringstream out;
    double now = 100.0;
    TerminalPresenter view;
};

TEST(TerminalPresenterTest, ProgressLineShowsBytesSpeedAndTimeLeft)
{
    // A quarter of ten cells is 2.5, drawn as 2. The remaining 1.5 MiB at 256 KiB/s take 6
    // seconds.
    EXPECT_EQ(TerminalPresenter::ProgressLine(512 * 1024, 2 * 1024 * 1024, 256 * 1024.0, 10),
        "[##--------]  25%  512.0 KiB / 2.0 MiB  256.0 KiB/s  0:06 left");
    EXPECT_EQ(TerminalPresenter::ProgressLine(0, 1000, std::nullopt, 4), "[----]   0%  0 B / 1000 B  --/s  --:-- left");
    // More than the total (a size that grew) stays a full bar.
    EXPECT_EQ(
        TerminalPresenter::ProgressLine(3000, 1000, 1000.0, 4), "[####] 100%  2.9 KiB / 1000 B  1000 B/s  0:00 left");
    // With a total of zero there is nothing to measure against, so bar, percentage and time left
    // are dropped.
    EXPECT_EQ(TerminalPresenter::ProgressLine(2048, 0, 1024.0, 4), "2.0 KiB downloaded  1.0 KiB/s");
}

TEST(TerminalPresenterTest, LoggedProgressIsThrottledAndEndsWithOneFullLine)
{
    Presenter p;
    p.view.Status("Checking version");
    p.view.Progress(0, 4000);
    p.now += 1.0;
    p.view.Progress(1000, 4000); // within two seconds of the last line: not written
    p.now += 1.0;
    // Exactly two seconds after the first progress line, which is enough. 2000 bytes in 2 seconds
    // give 1000 B/s, and the other 2000 need 2 seconds more.
    p.view.Progress(2000, 4000);
    p.now += 0.5;
    // Only half a second after the last line, but complete. 4000 bytes in 2.5 seconds are 1600
    // B/s, shown as 1.6 KiB/s.
    p.view.Progress(4000, 4000); // the end is always written, once
    p.view.Progress(4000, 4000);
    p.view.Outcome(true, "", false);
    EXPECT_EQ(p.out.str(),
        "* Checking version\n"
        "[----------]   0%  0 B / 3.9 KiB  --/s  --:-- left\n"
        "[#####-----]  50%  2.0 KiB / 3.9 KiB  1000 B/s  0:02 left\n"
        "[##########] 100%  3.9 KiB / 3.9 KiB  1.6 KiB/s  0:00 left\n"
        "Patch complete.\n");
}

// Each redraw returns to the start of the line and erases it, and writes no line break. The next
// status has to end the open line first, hence the "\n" after the second bar.
TEST(TerminalPresenterTest, InteractiveProgressIsRedrawnInPlace)
{
    Presenter p(true);
    p.view.Progress(0, 100);
    p.now += 0.05;
    p.view.Progress(10, 100); // too soon for a redraw
    p.now += 0.1;
    // 0.15 seconds after the first drawing: 50 bytes in that time are 333 B/s, and the 0.15
    // seconds left round up to 0:01.
    p.view.Progress(50, 100);
    p.view.Status("Loading modules");
    p.view.Outcome(false, "Download failed", false);
    EXPECT_EQ(p.out.str(),
        "\r\033[K[----------]   0%  0 B / 100 B  --/s  --:-- left"
        "\r\033[K[#####-----]  50%  50 B / 100 B  333 B/s  0:01 left\n"
        "* Loading modules\n"
        "Patch failed: Download failed\n");
}

// The last flag adds the restart hint to a success; a failure without a message loses its colon.
TEST(TerminalPresenterTest, OutcomeTexts)
{
    Presenter p;
    p.view.Outcome(true, "", true);
    p.view.Outcome(false, "", false);
    EXPECT_EQ(p.out.str(),
        "Patch complete; restart the launcher to load the new content.\n"
        "Patch failed\n");
}

// Numbers count from 1 and the result from 0. Words match without regard to case, as a whole or by
// a beginning that fits just one choice; surrounding blanks and the "\r" are ignored.
TEST(TerminalPresenterTest, ChoicesParse)
{
    const std::vector<std::string> choices {"Download", "Quit", "Details"};
    const struct {
        const char* answer;
        std::optional<int> choice;
    } cases[] = {
        {"1", 0},
        {" 2 \r", 1},
        {"3", 2},
        {"0", std::nullopt},
        {"4", std::nullopt},
        {"99999999999", std::nullopt},
        {"quit", 1},
        {"DOWNLOAD", 0},
        {"q", 1},
        {"d", std::nullopt}, // Download or Details
        {"de", 2},
        {"", std::nullopt},
        {"yes", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(TerminalPresenter::ParseChoice(c.answer, choices), c.choice);
    }
}

TEST(TerminalPresenterTest, PromptIsAnsweredFromTheKeyboardOnALaterPoll)
{
    Keys keys;
    KeyboardInput input(keys.ReadEnd());
    Presenter p(false, false, &input);
    std::vector<int> answers;
    p.view.Prompt(
        "Download 5.0 MiB?", {"Download", "Quit"}, [&](int choice) { answers.push_back(choice); }, 1);
    EXPECT_TRUE(p.view.IsPrompting());
    p.view.Poll(); // nothing typed yet
    EXPECT_TRUE(answers.empty());

    // "maybe" fits no choice and brings the hint. The "d" would be enough for Download, but it has
    // no line end yet and must wait for the rest.
    keys.Type("maybe\nd");
    p.view.Poll(); // a wrong answer, and half a line
    EXPECT_TRUE(answers.empty());
    keys.Type("ownload\n");
    p.view.Poll();
    EXPECT_EQ(answers, std::vector<int> {0});
    EXPECT_FALSE(p.view.IsPrompting());
    EXPECT_EQ(p.out.str(),
        "? Download 5.0 MiB?\n"
        "  [1] Download\n"
        "  [2] Quit\n"
        "Please answer with a number from 1 to 2.\n"
        "> Download\n");
}

TEST(TerminalPresenterTest, EndOfInputTakesTheFallbackAndYesTakesTheFirstChoice)
{
    {
        Keys keys;
        KeyboardInput input(keys.ReadEnd());
        Presenter p(false, false, &input);
        // No choice has the index -1, so it stands for "not answered yet".
        int answer = -1;
        p.view.Prompt(
            "Retry?", {"Retry", "Cancel"}, [&](int choice) { answer = choice; }, 1);
        // Nothing was typed, so the next Poll finds the end of input and takes fallback 1, Cancel.
        keys.CloseWriting();
        p.view.Poll();
        EXPECT_EQ(answer, 1);
        EXPECT_NE(p.out.str().find("> Cancel (no input)\n"), std::string::npos);
    }
    {
        Presenter p(false, true);
        int answer = -1;
        p.view.Prompt(
            "Retry?", {"Retry", "Cancel"}, [&](int choice) { answer = choice; }, 1);
        EXPECT_EQ(answer, -1); // never from inside Prompt
        p.view.Poll();
        EXPECT_EQ(answer, 0);
        EXPECT_NE(p.out.str().find("> Retry (--yes)\n"), std::string::npos);
    }
    {
        Presenter p; // no keyboard at all
        int answer = -1;
        p.view.Prompt(
            "Update?", {"Update", "Quit"}, [&](int choice) { answer = choice; }, 7);
        p.view.Poll();
        EXPECT_EQ(answer, 1); // a fallback out of range is the last choice
    }
}

TEST(TerminalPresenterTest, AnAnswerMayPromptAgainAndACancelledPromptNeverAnswers)
{
    Presenter p(false, true);
    std::vector<std::string> heard;
    p.view.Prompt(
        "First?", {"A"},
        [&](int) {
            heard.push_back("first");
            // Runs inside Poll. The first prompt must already be cleared by then, or clearing it
            // afterwards would lose the second one.
            p.view.Prompt(
                "Second?", {"B"}, [&](int) { heard.push_back("second"); }, 0);
        },
        0);
    p.view.Poll();
    // The new prompt is not answered by the Poll that created it; it takes the next one.
    EXPECT_TRUE(p.view.IsPrompting());
    p.view.Poll();
    EXPECT_EQ(heard, (std::vector<std::string> {"first", "second"}));

    p.view.Prompt(
        "Third?", {"C"}, [&](int) { heard.push_back("third"); }, 0);
    // Drops the callback along with the question, so the Poll after it adds nothing to the two
    // answers heard.
    p.view.CancelPrompt();
    p.view.Poll();
    EXPECT_EQ(heard.size(), 2u);
}

TEST(KeyboardInputTest, LinesWithEitherEndAndALastUnendedLine)
{
    Keys keys;
    KeyboardInput input(keys.ReadEnd());
    EXPECT_EQ(input.TryReadLine(), std::nullopt);
    keys.Type("one\r\ntwo\nthr");
    // One write brought two whole lines and a part; each call hands out one line and keeps the
    // rest.
    EXPECT_EQ(input.TryReadLine(), "one");
    EXPECT_EQ(input.TryReadLine(), "two");
    EXPECT_EQ(input.TryReadLine(), std::nullopt);
    EXPECT_FALSE(input.AtEnd());
    keys.Type("ee");
    keys.CloseWriting();
    // The end of input completes a line that never got its line break.
    EXPECT_EQ(input.TryReadLine(), "three");
    EXPECT_TRUE(input.AtEnd());
    EXPECT_EQ(input.TryReadLine(), std::nullopt);
}

} // namespace
