// The terminal's picture of hand-built UI trees: UiTreeReader and ScreenComposer together.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTreeFixture.h"
#include "apps/launcher/ScreenComposer.h"
#include "apps/launcher/TerminalText.h"
#include "apps/launcher/UiTreeReader.h"
#include "engine/gui/Gui.h"
#include "engine/ui/CanvasGroup.h"

namespace {

using launcher::ScreenComposer;
using launcher::TerminalText;
using launcher::UiTreeReader;

// Lines and Plain run the same tree through the reader and then through one of the composer's two
// forms, the screen picture or the list of plain lines. Both reduce the result to bare text; a
// test that needs the highlight calls Compose itself.
class UiTreeRenderTest : public ::testing::Test, protected gctest::UiTreeFixture {
protected:
    std::vector<std::string> Lines(ScreenComposer::Size size = {80, 24}, const engine::ui::Selectable* focused = nullptr)
    {
        // Texts are arranged by their place on the screen, so the layout must be up to date before
        // reading.
        engine::ui::Canvas::ForceUpdateCanvases();
        std::vector<std::string> lines;
        for (const auto& line : ScreenComposer::Compose(reader.Read(), size, focused).lines) {
            lines.push_back(line.text);
        }
        return lines;
    }
    std::vector<std::string> Plain()
    {
        engine::ui::Canvas::ForceUpdateCanvases();
        std::vector<std::string> lines;
        for (const auto& item : ScreenComposer::PlainItems(reader.Read())) {
            lines.push_back(item.line);
        }
        return lines;
    }

    UiTreeReader reader;
};

TEST_F(UiTreeRenderTest, CanvasesInSortingOrderTextsInReadingOrder)
{
    auto top = gctest::UiWorld::MakeCanvas("top");
    // Sorting order goes before position: this canvas's text is as high as the top row but comes
    // out last.
    top->SetSortingOrder(5);
    MakeText(top, "over everything", 960, 1000);
    // Created out of reading order, so the expected lines can come only from the positions.
    MakeText(canvas, "bottom left", 300, 100);
    MakeText(canvas, "top right", 1500, 1000);
    MakeText(canvas, "top left", 300, 1000);
    MakeText(canvas, "middle", 960, 540);
    EXPECT_EQ(Lines(), (std::vector<std::string> {"top left  top right", "middle", "bottom left", "over everything"}));
}

TEST_F(UiTreeRenderTest, HiddenElementsAreLeftOut)
{
    MakeText(canvas, "shown", 960, 900);
    MakeText(canvas, "inactive", 960, 800)->GetGameObject()->SetActive(false);
    MakeText(canvas, "disabled", 960, 700)->SetEnabled(false);
    MakeText(canvas, "transparent", 960, 600)->SetColor({1, 1, 1, 0});
    // 60 pixels high around y = -400, it ends well below the screen's lower edge at 0.
    MakeText(canvas, "off screen", 960, -400);
    auto faded = Place("faded", canvas, 960, 500);
    faded->GetGameObject()->AddComponent<engine::ui::CanvasGroup>()->SetAlpha(0);
    // The text itself is opaque; it is hidden by its parent's alpha.
    MakeText(faded, "in a faded group", 0, 0);
    MakeText(canvas, "", 960, 400);
    auto off = gctest::UiWorld::MakeCanvas("switched off");
    MakeText(off, "on a disabled canvas", 960, 300);
    // Switches off the canvas component while its object stays active.
    off->SetEnabled(false);
    EXPECT_EQ(Lines(), (std::vector<std::string> {"shown"}));
}

TEST_F(UiTreeRenderTest, SlidersAreProgressBarsBesideTheirTexts)
{
    MakeSlider(canvas, 0.5f, 500, 500);
    MakeText(canvas, "1.0 MiB / 2.0 MiB  512 KiB/s", 1300, 500);
    const std::vector<std::string> lines = Lines({80, 24});
    ASSERT_EQ(lines.size(), 1u);
    // The bar takes 47 columns with its brackets and percentage, the gap 2 and the text 28: 77 of
    // the 80 available.
    EXPECT_EQ(lines[0], "[" + std::string(20, '#') + std::string(20, '-') + "]  50%  1.0 MiB / 2.0 MiB  512 KiB/s");
    // Too narrow for one row: each on its own line.
    EXPECT_EQ(Lines({30, 24}),
        (std::vector<std::string> {
            "[" + std::string(11, '#') + std::string(12, '-') + "]  50%", "1.0 MiB / 2.0 MiB  512 KiB/s"}));
}

TEST_F(UiTreeRenderTest, ButtonsAreNumberedChoices)
{
    MakeText(canvas, "Choose", 960, 700);
    MakeButton(canvas, "Download", 700, 500);
    // Shown as "[-]" and skipped in the count, so Support gets 2, the digit that presses it.
    MakeButton(canvas, "Cancel", 1200, 500)->SetInteractable(false);
    MakeButton(canvas, "Support", 960, 200);
    EXPECT_EQ(Lines(), (std::vector<std::string> {"Choose", "[1] Download  [-] Cancel", "[2] Support"}));
}

TEST_F(UiTreeRenderTest, TheFocusedButtonIsHighlighted)
{
    MakeButton(canvas, "A", 700, 500);
    auto b = MakeButton(canvas, "B", 1200, 500);
    engine::ui::Canvas::ForceUpdateCanvases();
    const auto frame = ScreenComposer::Compose(reader.Read(), {80, 24}, b.Get());
    ASSERT_EQ(frame.lines.size(), 1u);
    const auto& line = frame.lines[0];
    // The highlight is a half-open range of offsets into the line: in "[1] A  [2] B" it runs from
    // 7 up to 12.
    EXPECT_EQ(line.text.substr(line.highlightFrom, line.highlightTo - line.highlightFrom), "[2] B");
}

// A field is a numbered choice showing its name and text; focused, it has a cursor and keeps the
// end of its text in view.
TEST_F(UiTreeRenderTest, FieldsShowTheirNameAndTextAndTheFocusedOneItsEnd)
{
    auto mail = MakeField(canvas, "Mail", 700, 500);
    mail->SetText("player@example.org");
    MakeField(canvas, "Off", 1200, 500)->SetInteractable(false);
    // A child at the centre of the field's 400 x 60 area, where a placeholder would sit.
    auto label = MakeText(mail, "placeholder", 200, 30);
    EXPECT_EQ(Lines(), (std::vector<std::string> {"[1] Mail: player@example.org  [-] Off:"}))
        << "a text inside the field is not shown apart";
    const auto typing = Lines({80, 24}, mail.Get());
    // One of the 24 rows is kept for the cursor, and the picture is filled up to 23 lines so that
    // the hint stands at the bottom.
    ASSERT_EQ(typing.size(), 23u) << "the hint on the last line above the cursor's";
    EXPECT_EQ(typing.front(), "[1] Mail: player@example.org_  [-] Off:");
    EXPECT_EQ(typing.back(), "Typing into Mail: Tab or Enter moves on");
    // 103 characters, far more than 30 columns can show.
    mail->SetText(std::string(100, 'x') + "end");
    const auto focused = Lines({30, 24}, mail.Get());
    ASSERT_FALSE(focused.empty());
    // Seven bytes: the four of "[1] " and the three of the ellipsis. The name gives way so that
    // more of the text's end fits.
    EXPECT_EQ(focused[0].substr(0, 7), "[1] \xe2\x80\xa6");
    EXPECT_NE(focused[0].find("xxend_"), std::string::npos) << focused[0];
    EXPECT_LE(TerminalText::Width(focused[0]), 30);
    mail->SetText("");
    EXPECT_EQ(Lines({80, 24}, mail.Get()).front(), "[1] Mail: _  [-] Off:");
    // Two rows leave one line for content, and the field needs it.
    EXPECT_EQ(Lines({80, 2}, mail.Get()), (std::vector<std::string> {"[1] Mail: _  [-] Off:"}))
        << "no hint where the screen is full";
}

TEST_F(UiTreeRenderTest, ADialogIsAFramedPanelOverTheRest)
{
    for (int i = 0; i < 10; ++i) {
        MakeText(canvas, "line " + std::to_string(i), 960, 1060 - i * 100.0f);
    }
    auto dialog = MakeDialog();
    MakeText(dialog, "Notice", 400, 350);
    MakeText(dialog, "Download 12.0 MiB?", 400, 250);
    MakeButton(dialog, "Download", 200, 80);
    MakeButton(dialog, "Cancel", 600, 80);
    // The button row is 24 columns wide and the frame adds 4; centring 28 in 40 leaves 6 on each
    // side. The covered rows are blank there, with nothing of the texts behind showing through.
    const std::string margin(6, ' ');
    const std::string border = margin + "+" + std::string(26, '-') + "+";
    EXPECT_EQ(Lines({40, 12}),
        (std::vector<std::string> {
            "line 0",
            "line 1",
            "line 2",
            border,
            margin + "| Notice                   |",
            margin + "| Download 12.0 MiB?       |",
            margin + "| [1] Download  [2] Cancel |",
            border,
            "line 8",
            "line 9",
        }));
}

TEST_F(UiTreeRenderTest, ATinyTerminalStillGetsLinesWithinItsSize)
{
    MakeText(canvas, "A status line longer than any of these terminals", 960, 1000);
    MakeSlider(canvas, 0.5f, 960, 900);
    auto dialog = MakeDialog();
    // Two ideographs of two columns each, which do not fit a width of one at all and can straddle
    // the edge of an odd one.
    MakeText(dialog, "\xe6\xbc\xa2\xe5\xad\x97 announcement", 400, 300);
    MakeButton(dialog, "OK", 400, 80);
    for (const ScreenComposer::Size size : {ScreenComposer::Size {1, 1}, {1, 2}, {2, 3}, {5, 4}, {9, 6}}) {
        const std::vector<std::string> lines = Lines(size);
        // One row stays free, so a terminal with a single row must get no lines.
        EXPECT_LE(static_cast<int>(lines.size()), size.rows - 1) << size.columns << "x" << size.rows;
        for (const std::string& line : lines) {
            EXPECT_LE(TerminalText::Width(line), size.columns) << size.columns << "x" << size.rows << ": " << line;
        }
    }
}

TEST_F(UiTreeRenderTest, PlainGivesOneLinePerElementAndOnePerDialog)
{
    MakeText(canvas, "Downloading", 960, 900);
    MakeSlider(canvas, 0.25f, 960, 800);
    auto dialog = MakeDialog();
    MakeText(dialog, "Retry?", 400, 300);
    MakeButton(dialog, "Retry", 200, 80);
    MakeButton(dialog, "Cancel", 600, 80);
    const std::vector<std::string> lines = Plain();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Downloading");
    // Checks the two ends of the bar and not its full length: at least ten filled cells, then the
    // percentage.
    EXPECT_TRUE(lines[1].starts_with("[##########")) << lines[1];
    EXPECT_TRUE(lines[1].ends_with(" 25%")) << lines[1];
    // A dialog becomes one line, its text and numbered buttons joined by two spaces.
    EXPECT_EQ(lines[2], "? Retry?  [1] Retry  [2] Cancel");
}

TEST_F(UiTreeRenderTest, ContentEscapesNeverReachTheScreen)
{
    // A sequence that sets the window title, closed by BEL; its text "title" has to vanish with
    // it, as do the clear-screen and colour sequences around "world".
    MakeText(canvas,
        "\x1b]0;title\x07"
        "Hello \x1b[2J\x1b[31mworld\x1b[0m\x07",
        960, 900);
    // The bytes c2 9b are U+009B, a one-character form of ESC [, so "6n" belongs to the sequence
    // and goes too. The literal is split because 6 would otherwise be read as part of the hex
    // escape.
    MakeRichText(canvas,
        "<b>bold</b>\xc2\x9b"
        "6n!",
        960, 800);
    MakeButton(canvas, "\x1b[1mOK\x1b[0m", 960, 500);
    EXPECT_EQ(Lines(), (std::vector<std::string> {"Hello world", "bold!", "[1] OK"}));
}

TEST_F(UiTreeRenderTest, AHugeTextIsCutToTheScreen)
{
    std::string huge;
    // Four MiB of text, of which a 60 x 20 screen can show only a tiny part.
    while (huge.size() < 4 * 1024 * 1024) {
        huge += "Maintenance notice. ";
    }
    MakeText(canvas, "Status", 960, 1000);
    MakeText(canvas, huge, 960, 500);
    const std::vector<std::string> lines = Lines({60, 20});
    ASSERT_EQ(lines.size(), 19u);
    EXPECT_EQ(lines[0], "Status");
    for (const std::string& line : lines) {
        EXPECT_LE(TerminalText::Width(line), 60);
    }
    // The last of the 19 lines is a lone ellipsis marking the cut.
    EXPECT_EQ(lines.back(), "\xe2\x80\xa6");
}

TEST_F(UiTreeRenderTest, WideCharactersAreMeasuredByDisplayWidth)
{
    // 30 ideographs: 60 columns.
    std::string kanji;
    for (int i = 0; i < 30; ++i) {
        kanji += "\xe6\xbc\xa2";
    }
    MakeText(canvas, kanji, 960, 500);
    const std::vector<std::string> lines = Lines({25, 24});
    // A line of 25 columns holds 12 ideographs, or 24 columns, since half a character cannot be
    // drawn: 12 + 12 + 6 makes 30.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(TerminalText::Width(lines[0]), 24);
    EXPECT_EQ(TerminalText::Width(lines[1]), 24);
    EXPECT_EQ(TerminalText::Width(lines[2]), 12);
}

// Draws the labels an FPS counter and a debug overlay would.
class LabelDrawer : public engine::Behaviour {
protected:
    void OnGUI() override
    {
        // Drawn first but further right; the expected row is ordered by x, not by drawing order.
        engine::gui::Gui::Label({300, 50, 100, 25}, "right");
        // The trailing colour reset must be removed from labels just as from texts.
        engine::gui::Gui::Label({50, 50, 100, 25}, "59.8FPS\x1b[0m");
    }
};

TEST_F(UiTreeRenderTest, GuiLabelsComeFirst)
{
    MakeText(canvas, "Status", 960, 1000);
    engine::GameObject::Create("overlay")->AddComponent<LabelDrawer>();
    // OnGUI runs as part of an engine frame. Lines updates just the canvases, so without this
    // there would be no labels to read.
    Frame();
    EXPECT_EQ(Lines(), (std::vector<std::string> {"59.8FPS  right", "Status"}));
}

} // namespace
