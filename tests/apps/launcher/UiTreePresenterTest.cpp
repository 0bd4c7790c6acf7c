// The presenter in the engine's frames: redraws only on change, --plain lines, keys and --yes.
#include "apps/launcher/UiTreePresenter.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "UiTreeFixture.h"
#include "apps/launcher/KeyboardInput.h"
#include "engine/input/Keyboard.h"

namespace {

using launcher::UiTreePresenter;

// The presenter is attached to the engine and does its work inside Frame: it takes the bytes
// waiting in the pipe, lets them act on the tree and writes to `out` what changed. A test
// therefore types or alters the tree first, runs a frame, and then looks at `clicks` or Take.
class UiTreePresenterTest : public ::testing::Test, protected gctest::UiTreeFixture {
protected:
    // A keyboard the test types into.
    struct Pipe {
        Pipe()
        {
            // A constructor cannot use the ASSERT macros, which return from the function, so
            // failure is thrown.
            if (::pipe(fds) != 0) {
                throw std::runtime_error("pipe");
            }
        }
        ~Pipe()
        {
            ::close(fds[0]);
            ::close(fds[1]);
        }
        int fds[2] {-1, -1};
    };

    UiTreePresenter& Start(bool plain, bool assumeYes = false, bool rawKeys = true)
    {
        UiTreePresenter::Io io {out};
        io.input = &keyboard;
        io.rawKeys = rawKeys;
        // A fixed small size keeps the picture independent of the terminal that runs the tests.
        io.size = [] { return launcher::ScreenComposer::Size {40, 10}; };
        // Time stands still unless a test sets `now`.
        io.clock = [this] { return now; };
        io.escape = [this] { ++escapes; };
        presenter.emplace(UiTreePresenter::Settings {plain, assumeYes}, std::move(io));
        presenter->Attach(world.Engine());
        return *presenter;
    }
    // The bytes stay in the pipe until a later Frame reads them.
    void Type(const std::string& bytes)
    {
        ASSERT_EQ(::write(pipe.fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Empties the stream as well, so each check sees just the output since the previous one.
    std::string Take()
    {
        std::string text = out.str();
        out.str("");
        return text;
    }

    // Has to stay above `keyboard`, which is initialized with its read end.
    Pipe pipe;
    launcher::KeyboardInput keyboard {pipe.fds[0]};
    std::ostringstream out;
    double now = 0;
    int escapes = 0;
    // Declared last and so destroyed first, while the keyboard, the stream and the engine it uses
    // still exist.
    std::optional<UiTreePresenter> presenter;
};

TEST_F(UiTreePresenterTest, TheScreenIsRedrawnOnlyWhenSomethingChanged)
{
    auto status = MakeText(canvas, "Initializing", 960, 900);
    Start(false);
    Frame();
    const std::string first = Take();
    EXPECT_NE(first.find("Initializing"), std::string::npos);
    EXPECT_NE(first.find("\033[2J"), std::string::npos) << "the first picture starts from a clear screen";
    Frame();
    Frame();
    // Two frames without a change write nothing at all, not even cursor movement.
    EXPECT_EQ(Take(), "");
    status->SetText("Updating catalogs");
    Frame();
    const std::string redraw = Take();
    // The redraw goes to the top left corner, writes over the old line and erases what is left of
    // it, which avoids clearing the whole screen.
    EXPECT_NE(redraw.find("\033[HUpdating catalogs\033[K"), std::string::npos) << redraw;
    EXPECT_EQ(redraw.find("\033[2J"), std::string::npos);
}

TEST_F(UiTreePresenterTest, PlainWritesOneLinePerChangeWithoutCursorMovement)
{
    auto status = MakeText(canvas, "Initializing", 960, 900);
    MakeText(canvas, "v1.0.1", 960, 100);
    Start(true);
    Frame();
    EXPECT_EQ(Take(), "Initializing\nv1.0.1\n");
    Frame();
    EXPECT_EQ(Take(), "");
    now = 2;
    status->SetText("Updating catalogs");
    Frame();
    const std::string changed = Take();
    // The version text did not change and is not repeated.
    EXPECT_EQ(changed, "Updating catalogs\n");
    EXPECT_EQ(changed.find('\033'), std::string::npos);
}

TEST_F(UiTreePresenterTest, KeysPressButtonsThroughTheFrames)
{
    MakeButton(canvas, "Download", 700, 500);
    MakeButton(canvas, "Cancel", 1200, 500);
    Start(false);
    Frame();
    // Right arrow and Enter in one write: the focus moves to Cancel and the press follows within
    // the same frame.
    Type("\x1b[C\r");
    Frame();
    EXPECT_EQ(clicks, (std::vector<std::string> {"Cancel"}));
    Type("1");
    Frame();
    EXPECT_EQ(clicks, (std::vector<std::string> {"Cancel", "Download"}));
    // A lone ESC is Escape once the next frame brings nothing more.
    Type("\x1b");
    Frame();
    // ESC also begins the arrow keys' sequences, so the first frame has to hold it back.
    EXPECT_EQ(escapes, 0);
    Frame();
    EXPECT_EQ(escapes, 1);
}

TEST_F(UiTreePresenterTest, EscapeIsTappedOnTheEnginesKeyboard)
{
    // Set up by hand instead of through Start, which would install an escape callback; without
    // one, Escape goes to the engine's keyboard.
    UiTreePresenter::Io io {out};
    io.input = &keyboard;
    io.rawKeys = true;
    presenter.emplace(UiTreePresenter::Settings {true, false}, std::move(io));
    presenter->Attach(world.Engine());
    Type("\x1b");
    Frame();
    Frame();
    // The first frame holds ESC back and the second recognizes it; the engine sees the key go down
    // in the third.
    EXPECT_FALSE(engine::input::Keyboard::IsPressed(engine::input::Key::Escape));
    Frame();
    EXPECT_TRUE(engine::input::Keyboard::WasPressedThisFrame(engine::input::Key::Escape));
}

TEST_F(UiTreePresenterTest, APresenterGoneBeforeItsEngineIsNeverCalled)
{
    MakeText(canvas, "Status", 960, 900);
    Start(true);
    Frame();
    // The engine lives on and keeps ticking, so the presenter must have detached itself on
    // destruction.
    presenter.reset();
    Type("1");
    Frame();
    EXPECT_EQ(Take(), "Status\n");
}

TEST_F(UiTreePresenterTest, LinesFromAPipePressButtons)
{
    MakeButton(canvas, "Download", 700, 500);
    MakeButton(canvas, "Cancel", 1200, 500);
    // Without raw keys the input is taken as whole lines, and both lines waiting in the pipe are
    // handled in one frame.
    Start(true, false, false);
    Frame();
    Type("cancel\n2\n");
    Frame();
    EXPECT_EQ(clicks, (std::vector<std::string> {"Cancel", "Cancel"}));
    const std::string log = Take();
    EXPECT_NE(log.find("> [2] Cancel\n> [2] Cancel\n"), std::string::npos) << log;
}

TEST_F(UiTreePresenterTest, YesAnswersADialogInTheNextFrame)
{
    Start(true, true);
    Frame();
    auto dialog = MakeDialog();
    MakeText(dialog, "Download 12.0 MiB?", 400, 300);
    auto ok = MakeButton(dialog, "Download", 200, 80);
    MakeButton(dialog, "Cancel", 600, 80);
    // Closes the dialog on the click, so the output ends with the answer.
    connections.push_back(ok->OnClick().Connect([&dialog] { dialog->GetGameObject()->SetActive(false); }));
    Frame();
    // The frame that first shows the dialog just prints it, which puts the question ahead of its
    // answer in the log.
    EXPECT_TRUE(clicks.empty());
    Frame();
    EXPECT_EQ(clicks, (std::vector<std::string> {"Download"}));
    EXPECT_EQ(Take(), "? Download 12.0 MiB?  [1] Download  [2] Cancel\n> [1] Download (--yes)\n");
}

} // namespace
