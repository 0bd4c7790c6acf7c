// The keyboard on hand-built UI trees: focus, presses through the event system, --yes.
#include "apps/launcher/UiNavigator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTreeFixture.h"
#include "apps/launcher/UiTreeReader.h"

namespace {

using launcher::TerminalKey;
using launcher::UiNavigator;
using launcher::UiTreeReader;
using Kind = TerminalKey::Kind;

// Each test builds a tree with the fixture's helpers, lets the navigator see it through Read, then
// sends keys or lines. Results show up in two places: `clicks` is filled by the buttons' own
// OnClick handlers, `pressed` by the navigator's report of what it tried to press. They differ
// when a press does not arrive, so a test that cares about delivery checks `clicks`.
class UiNavigatorTest : public ::testing::Test, protected gctest::UiTreeFixture {
protected:
    // Both callbacks write to members declared after `navigator`, so they may run only once the
    // fixture is fully constructed.
    explicit UiNavigatorTest(bool assumeYes = false)
        : navigator(assumeYes, {[this] { ++escapes; }, [this](const std::string& line) { pressed.push_back(line); }})
    {
    }
    // What the presenter does after each frame's render.
    void Read()
    {
        // Positions decide the order and numbers of the elements, so the layout has to be current
        // before the tree is read.
        engine::ui::Canvas::ForceUpdateCanvases();
        navigator.Update(reader.Read());
    }
    void Keys(std::initializer_list<TerminalKey> keys)
    {
        for (const TerminalKey& key : keys) {
            navigator.Key(key);
        }
    }
    // Gives the object's name, not the shown label: "button A" for a button made by MakeButton,
    // the bare name for a field, and an empty string when nothing has the focus.
    std::string FocusedLabel() const
    {
        const auto* focused = navigator.Focused();
        return focused ? focused->GetGameObject()->GetName() : "";
    }

    UiTreeReader reader;
    UiNavigator navigator;
    int escapes = 0;
    std::vector<std::string> pressed;
};

TEST_F(UiNavigatorTest, ArrowsAndTabMoveTheFocusEnterPressesIt)
{
    // With y growing upwards, A and B share the upper row and C lies below, so reading order
    // numbers them 1, 2 and 3.
    MakeButton(canvas, "A", 500, 800);
    MakeButton(canvas, "B", 900, 800);
    MakeButton(canvas, "C", 500, 400);
    Read();
    EXPECT_EQ(FocusedLabel(), "button A");
    Keys({{Kind::Tab}});
    EXPECT_EQ(FocusedLabel(), "button B");
    // From B the focus goes down to C and then wraps round to A; the Up that follows wraps the
    // other way, from A to C.
    Keys({{Kind::Down}, {Kind::Down}});
    EXPECT_EQ(FocusedLabel(), "button A");
    Keys({{Kind::Up}});
    EXPECT_EQ(FocusedLabel(), "button C");
    // Back from C to B, the second button, hence "[2] B" in the report while the click carries the
    // bare label.
    Keys({{Kind::BackTab}, {Kind::Enter}});
    EXPECT_EQ(clicks, (std::vector<std::string> {"B"}));
    EXPECT_EQ(pressed, (std::vector<std::string> {"[2] B"}));
}

TEST_F(UiNavigatorTest, ADigitPressesTheButtonShownWithIt)
{
    MakeButton(canvas, "A", 500, 800);
    // A disabled button takes no number, so B is 2 rather than 3.
    MakeButton(canvas, "Off", 900, 800)->SetInteractable(false);
    MakeButton(canvas, "B", 500, 400);
    Read();
    // With two buttons numbered, 3 and 0 match nothing and are ignored.
    Keys({{Kind::Digit, 2}, {Kind::Digit, 1}, {Kind::Digit, 3}, {Kind::Digit, 0}});
    EXPECT_EQ(clicks, (std::vector<std::string> {"B", "A"}));
}

TEST_F(UiNavigatorTest, APressOnACoveredButtonReachesWhatCoversIt)
{
    auto under = MakeButton(canvas, "Under", 960, 540);
    // A full-screen blocker drawn over it, as behind a dialog.
    auto blocker = gctest::UiWorld::MakeRect("blocker", canvas, {0, 0}, {1, 1}, {0, 0});
    // The image makes the rectangle a target for clicks; a bare rectangle would let them through
    // to the button.
    blocker->GetGameObject()->AddComponent<engine::ui::Image>();
    Read();
    Keys({{Kind::Digit, 1}, {Kind::Enter}});
    EXPECT_TRUE(clicks.empty());
    // Both attempts are reported although the click landed on the blocker.
    EXPECT_EQ(pressed.size(), 2u);
    // Without the blocker the same key presses it.
    blocker->GetGameObject()->SetActive(false);
    Read();
    Keys({{Kind::Digit, 1}});
    EXPECT_EQ(clicks, (std::vector<std::string> {"Under"}));
}

TEST_F(UiNavigatorTest, NothingIsPressedWithoutAnEventSystemOrOnceTheButtonIsGone)
{
    auto a = MakeButton(canvas, "A", 500, 800);
    Read();
    events->SetEnabled(false);
    Keys({{Kind::Enter}});
    events->SetEnabled(true);
    // There is no Read after this, so the navigator still works from a tree that contains the
    // destroyed button and has to notice that it is gone.
    engine::Object::DestroyImmediate(a->GetGameObject().Get());
    Keys({{Kind::Enter}, {Kind::Digit, 1}});
    EXPECT_TRUE(clicks.empty());
}

// A focused field takes characters and digits (typed through the event system), Backspace takes
// off a whole character, Enter moves on; Tab and Escape keep their meaning.
TEST_F(UiNavigatorTest, AFocusedFieldIsTypedInto)
{
    // The field lies above the button, so it has the first focus and the number 1.
    auto mail = MakeField(canvas, "Mail", 500, 800);
    MakeButton(canvas, "Send", 500, 400);
    Read();
    EXPECT_EQ(FocusedLabel(), "Mail");
    // The third key is one character of three UTF-8 bytes. The digit arrives as a number, not as
    // text, and must still be typed as "7".
    Keys({{Kind::Char, 0, "a"}, {Kind::Digit, 7}, {Kind::Char, 0, "\xe6\xbc\xa2"}, {Kind::Char, 0, "b"}});
    // The literal is split because a hex escape takes every hex digit that follows, and "b" is
    // one.
    EXPECT_EQ(mail->GetText(), "a7\xe6\xbc\xa2" "b");
    // The first Backspace removes "b", the second all three bytes of the character before it.
    Keys({{Kind::Backspace}, {Kind::Backspace}});
    EXPECT_EQ(mail->GetText(), "a7");
    EXPECT_TRUE(clicks.empty()) << "the digit was typed, not a button pressed";
    Keys({{Kind::Enter}});
    EXPECT_EQ(FocusedLabel(), "button Send");
    Keys({{Kind::Char, 0, "z"}, {Kind::Enter}});
    EXPECT_EQ(clicks, (std::vector<std::string> {"Send"}));
    EXPECT_EQ(mail->GetText(), "a7") << "a character with a button focused goes nowhere";
    // A digit reaches the field shown with it, which then takes what is typed.
    Read();
    // The focus is on Send when the digit comes, so 1 chooses the field instead of being typed;
    // "!" is then added behind the "a7" already there.
    Keys({{Kind::Digit, 1}, {Kind::Char, 0, "!"}, {Kind::Escape}});
    EXPECT_EQ(mail->GetText(), "a7!");
    EXPECT_EQ(escapes, 1);
}

TEST_F(UiNavigatorTest, ACoveredDisabledOrDestroyedFieldTakesNothing)
{
    auto mail = MakeField(canvas, "Mail", 960, 540);
    auto blocker = gctest::UiWorld::MakeRect("blocker", canvas, {0, 0}, {1, 1}, {0, 0});
    blocker->GetGameObject()->AddComponent<engine::ui::Image>();
    Read();
    Keys({{Kind::Char, 0, "a"}});
    EXPECT_EQ(mail->GetText(), "") << "the click that selects it reaches the blocker";
    blocker->GetGameObject()->SetActive(false);
    Read();
    Keys({{Kind::Char, 0, "b"}});
    EXPECT_EQ(mail->GetText(), "b");
    // No Read follows, so the field's state has to be checked when the key arrives, not when the
    // tree was read.
    mail->SetInteractable(false);
    Keys({{Kind::Char, 0, "c"}, {Kind::Backspace}});
    EXPECT_EQ(mail->GetText(), "b");
    // The destroyed field is still the focus from the last Read; typing, erasing and Enter must
    // all cope with that.
    engine::Object::DestroyImmediate(mail->GetGameObject().Get());
    Keys({{Kind::Char, 0, "d"}, {Kind::Backspace}, {Kind::Enter}});
    EXPECT_TRUE(clicks.empty());
}

TEST_F(UiNavigatorTest, EscapeGoesToTheGame)
{
    // No tree has been read yet: Escape does not depend on there being anything to focus.
    Keys({{Kind::Escape}});
    // The line form is accepted with blanks around it.
    navigator.Line(" esc ");
    EXPECT_EQ(escapes, 2);
}

TEST_F(UiNavigatorTest, LinesPressByNumberLabelOrTheFocus)
{
    MakeButton(canvas, "Download", 500, 800);
    MakeButton(canvas, "Cancel", 900, 800);
    Read();
    navigator.Line("2");
    // Part of a label is enough, and case does not matter: "down" finds Download.
    navigator.Line("down");
    // An empty line acts as Enter on the focused button, here Download; the two lines after it
    // match nothing and press nothing.
    navigator.Line("");
    navigator.Line("nonsense");
    navigator.Line("7");
    EXPECT_EQ(clicks, (std::vector<std::string> {"Cancel", "Download", "Download"}));
}

TEST_F(UiNavigatorTest, ANewDialogTakesTheFocusOnItsConfirmingButton)
{
    MakeButton(canvas, "Support", 500, 1000);
    Read();
    EXPECT_EQ(FocusedLabel(), "button Support");
    auto dialog = MakeDialog();
    // Positions count from the dialog's lower left corner at (560, 340), which puts this button at
    // (760, 420) on the screen.
    MakeButton(dialog, "Cancel", 200, 80);
    auto retry = MakeButton(dialog, "Retry", 600, 80);
    // Cancel comes first in reading order, so the focus lands on Retry only because of this mark.
    dialog->SetConfirmButton(retry);
    Read();
    EXPECT_EQ(FocusedLabel(), "button Retry");
    // Moved by hand, the focus stays where it was put while the dialog is shown.
    Keys({{Kind::Left}});
    Read();
    EXPECT_EQ(FocusedLabel(), "button Cancel");
    Keys({{Kind::Enter}});
    EXPECT_EQ(clicks, (std::vector<std::string> {"Cancel"}));
}

class AssumeYesTest : public UiNavigatorTest {
protected:
    AssumeYesTest() : UiNavigatorTest(true) { }
    // Read only notes that a dialog wants an answer; the press happens here, so a test calls Read
    // first.
    void Input() { navigator.PressPending(); }
};

TEST_F(AssumeYesTest, EachDialogIsAnsweredOnceWithItsConfirmingButton)
{
    auto dialog = MakeDialog();
    auto message = MakeText(dialog, "Download 12 MiB?", 400, 300);
    // No confirming button is marked in this dialog, so the first one counts as the answer.
    MakeButton(dialog, "Download", 200, 80);
    MakeButton(dialog, "Cancel", 600, 80);
    Read();
    Input();
    EXPECT_EQ(clicks, (std::vector<std::string> {"Download"}));
    EXPECT_EQ(pressed, (std::vector<std::string> {"[1] Download (--yes)"}));
    // Still the same prompt: no second answer.
    Read();
    Input();
    EXPECT_EQ(clicks.size(), 1u);
    // A new prompt in the same dialog is answered again.
    message->SetText("The download was interrupted.");
    Read();
    Input();
    EXPECT_EQ(clicks, (std::vector<std::string> {"Download", "Download"}));
    // So is the same prompt shown again after the dialog was hidden.
    dialog->GetGameObject()->SetActive(false);
    // This Read lets the navigator see the dialog gone. Without it, hiding and showing would look
    // like one unchanged prompt.
    Read();
    dialog->GetGameObject()->SetActive(true);
    Read();
    Input();
    EXPECT_EQ(clicks.size(), 3u);
}

TEST_F(AssumeYesTest, TheMarkedConfirmButtonWinsOverTheFirst)
{
    auto dialog = MakeDialog();
    MakeButton(dialog, "Cancel", 200, 80);
    dialog->SetConfirmButton(MakeButton(dialog, "Quit", 600, 80));
    // Higher up than the dialog and so earlier in reading order, yet it must not be taken for the
    // answer.
    MakeButton(canvas, "Outside", 960, 1000);
    Read();
    Input();
    EXPECT_EQ(clicks, (std::vector<std::string> {"Quit"}));
}

TEST_F(AssumeYesTest, ADialogWhoseButtonsCannotBePressedYetIsAnsweredOnceTheyCan)
{
    auto dialog = MakeDialog();
    auto ok = MakeButton(dialog, "OK", 400, 80);
    ok->SetInteractable(false);
    Read();
    // Finding nothing to press must not use up the one answer this prompt gets.
    Input();
    EXPECT_TRUE(clicks.empty());
    ok->SetInteractable(true);
    Read();
    Input();
    EXPECT_EQ(clicks, (std::vector<std::string> {"OK"}));
}

TEST_F(AssumeYesTest, ButtonsOutsideDialogsAreNeverPressed)
{
    MakeButton(canvas, "Support", 960, 540);
    Read();
    Input();
    EXPECT_TRUE(clicks.empty());
}

} // namespace
