/*
 * Runs the whole launcher in-process, from options to exit code, against a small package in a
 * scratch folder. Each test writes a launch scene, builds a launcher on a fake clock with captured
 * output, and uses `onSceneLoaded` to plant actions in later frames; `Run` then blocks until an
 * outcome, a quit or an interrupt ends it. Exit codes, printed text and files left in the data
 * folder are checked afterwards. Inside a run the engine is reached through `Engine::Current()`.
 */
#include "apps/launcher/Launcher.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "apps/launcher/UiTreePresenter.h"
#include "engine/core/Application.h"
#include "engine/core/DeploymentSettings.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneSerializer.h"
#include "engine/json/FileIo.h"
#include "engine/ui/Button.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using engine::json::ReadFile;
using launcher::FrameLoop;
using launcher::Launcher;
using launcher::LaunchExitCode;
using launcher::PatchOutcome;

// The smallest useful scene: one named object, no components and no UI.
constexpr const char* kEmptyScene = R"({"name": "Launch", "objects": [{"id": 1, "name": "PatchRoot"}]})";

// Creates missing parent folders and replaces an existing file. The stream is a temporary, so the
// file is closed and complete when the call returns.
void Write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A package with a launch scene, a data folder, and a launcher whose clock moves only when it
// sleeps, so runs take no real time.
class LauncherTest : public ::testing::Test {
protected:
    // Writes the scene anew on each call. `sceneFile` keeps its default, so these tests also rely
    // on that default naming the file written here. The data folder is only named, not created;
    // making it is left to the launcher.
    launcher::LaunchOptions Options(const std::string& scene = kEmptyScene)
    {
        Write(package_ / "launch_scene.json", scene);
        launcher::LaunchOptions options;
        options.packageDir = package_;
        options.persistentDataDir = dir_ / "data";
        options.frameRate = 50;
        return options;
    }

    Launcher Make(launcher::LaunchOptions options)
    {
        // Sleeping just sets the clock to the wake-up time, so a 20 ms frame slot passes at once.
        FrameLoop::Hooks hooks {[this] { return now_; }, [this](FrameLoop::Clock::time_point until) { now_ = until; }};
        // The frame loop and the seconds function read the same `now_`, so they cannot drift
        // apart. The launcher writes to the fixture's streams and its hooks capture the fixture,
        // which therefore has to outlive it.
        return Launcher(std::move(options), {out_, err_, nullptr, false, hooks, [this] {
                                                 return std::chrono::duration<double>(now_.time_since_epoch()).count();
                                             }});
    }

    // Calls `action` in the given frame (counted from 1) of the run.
    static void InFrame(int frame, std::function<void()> action)
    {
        // Needs a running engine, so it is called from `onSceneLoaded`. The hook compares the
        // frame number whenever the Update phase reaches it and acts only on a match.
        engine::Engine::Current().AddFrameHook(engine::FramePhase::Update, [frame, action = std::move(action)] {
            if (engine::Engine::Current().FrameCount() == frame) {
                action();
            }
        });
    }

    // Declared before `package_`, whose initial value is built from it.
    gctest::TempDir dir_;
    fs::path package_ = dir_ / "package";
    std::ostringstream out_;
    std::ostringstream err_;
    FrameLoop::Clock::time_point now_ {};
};

TEST_F(LauncherTest, FailuresBeforeTheFirstFrameHaveTheirOwnCodes)
{
    const struct {
        const char* name;
        const char* scene; // written as launch_scene.json
        const char* sceneFile; // what the launcher is told to load
        bool packageMissing;
        bool dataIsAFile;
        LaunchExitCode code;
        // Text the error output must contain, so that each failure names its cause.
        const char* mentions;
    } cases[] = {
        {"no package", kEmptyScene, "launch_scene.json", true, false, LaunchExitCode::PackageMissing, "package folder"},
        {"data folder blocked", kEmptyScene, "launch_scene.json", false, true, LaunchExitCode::DataFolderUnusable,
            "persistent-data folder"},
        {"scene missing", kEmptyScene, "other.json", false, false, LaunchExitCode::LaunchSceneInvalid, "other.json"},
        {"scene outside the package", kEmptyScene, "../outside.json", false, false, LaunchExitCode::LaunchSceneInvalid,
            "outside"},
        {"scene not json", "{\"name\": ", "launch_scene.json", false, false, LaunchExitCode::LaunchSceneInvalid,
            "launch_scene.json"},
        {"unknown component type",
            R"({"name": "L", "objects": [{"name": "A", "components": [{"type": "Nope.Gone"}]}]})", "launch_scene.json",
            false, false, LaunchExitCode::LaunchSceneInvalid, "Nope.Gone"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One stream serves all rows; emptied, so an earlier row's message cannot satisfy this
        // one.
        err_.str("");
        // Removes what the last row left. Without this, the plain file of the blocked row would
        // also stop the rows after it.
        fs::remove_all(dir_.Path() / "data");
        auto options = Options(c.scene);
        options.sceneFile = c.sceneFile;
        // A valid scene right beside the package: "../outside.json" exists, so it is refused for
        // leaving the package and not for being absent.
        Write(dir_ / "outside.json", kEmptyScene);
        if (c.packageMissing) {
            options.packageDir = dir_ / "absent";
        }
        if (c.dataIsAFile) {
            // A plain file where the folder should be.
            Write(options.persistentDataDir, "x");
        }
        Launcher app = Make(options);
        // Stays false, because these failures come before a scene is ready to be wired up.
        bool wired = false;
        app.onSceneLoaded = [&](Launcher&) { wired = true; };
        EXPECT_EQ(app.Run(), c.code);
        EXPECT_FALSE(wired);
        EXPECT_NE(err_.str().find(c.mentions), std::string::npos) << err_.str();
    }
}

TEST_F(LauncherTest, TheReportedOutcomeEndsTheRunWithItsCode)
{
    const struct {
        const char* name;
        PatchOutcome outcome;
        LaunchExitCode code;
        // Part of the text printed to standard output for this outcome.
        const char* shown;
    } cases[] = {
        {"success", {true, "", false}, LaunchExitCode::Success, "Patch complete.\n"},
        {"failure", {false, "Download failed", false}, LaunchExitCode::PatchFailed, "Patch failed: Download failed\n"},
        {"restart", {true, "", true}, LaunchExitCode::RestartRequired, "restart the launcher"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        out_.str("");
        Launcher app = Make(Options());
        int lastFrame = 0;
        // The hooks can only be added here, once the engine exists and the scene is loaded.
        app.onSceneLoaded = [&](Launcher& self) {
            InFrame(3, [&self, &c] {
                // Set but not saved here. The value differs from row to row, so a preferences file
                // left by the row before cannot pass the check.
                engine::PlayerPrefs::SetString("lastAnnouncement", c.name);
                self.Finish(c.outcome);
                // Comes in the same frame as the first report: the first outcome wins, and this
                // message must not be printed.
                self.Finish({false, "a second end is ignored", false});
            });
            // Notes the last frame that ran to its end.
            engine::Engine::Current().AddFrameHook(
                engine::FramePhase::EndOfFrame, [&] { lastFrame = engine::Engine::Current().FrameCount(); });
        };
        EXPECT_EQ(app.Run(), c.code);
        EXPECT_EQ(lastFrame, 3); // the frame that reported the end is finished, no other follows
        EXPECT_NE(out_.str().find(c.shown), std::string::npos) << out_.str();
        EXPECT_EQ(out_.str().find("second end"), std::string::npos);
        ASSERT_TRUE(app.Outcome());
        EXPECT_EQ(app.Outcome()->success, c.outcome.success);
        // The application quit on the way out, so what the flow set is saved.
        EXPECT_NE(ReadFile(dir_ / "data" / "playerprefs.json").find(c.name), std::string::npos);
    }
}

TEST_F(LauncherTest, QuittingBeforeTheOutcomeIsItsOwnCode)
{
    Launcher app = Make(Options());
    // Quits in frame 2 without reporting an outcome, which must not pass for success or for a
    // failed patch.
    app.onSceneLoaded = [](Launcher&) { InFrame(2, [] { engine::Application::Quit(); }); };
    EXPECT_EQ(app.Run(), LaunchExitCode::QuitBeforeOutcome);
}

TEST_F(LauncherTest, AnInterruptQuitsTheApplication)
{
    Launcher app = Make(Options());
    std::atomic<bool> interrupted {false};
    app.onSceneLoaded = [&](Launcher&) {
        // Stands in for a signal handler: it only sets the flag, and the launcher has to notice it
        // by itself.
        InFrame(4, [&] { interrupted = true; });
        // Frame 4 may finish, but no fifth may start.
        engine::Engine::Current().AddFrameHook(
            engine::FramePhase::EndOfFrame, [&] { EXPECT_LE(engine::Engine::Current().FrameCount(), 4); });
    };
    EXPECT_EQ(app.Run(&interrupted), LaunchExitCode::Interrupted);
    // The interrupt goes through the ordinary quit request, which can still be read after the run.
    EXPECT_TRUE(engine::Application::IsQuitRequested());
}

TEST_F(LauncherTest, PromptsAreAnsweredInTheFrames)
{
    auto options = Options();
    // Prompts are answered without input, by their confirming choice.
    options.assumeYes = true;
    Launcher app = Make(options);
    // 0 means not answered yet; frames count from 1.
    int answeredInFrame = 0;
    app.onSceneLoaded = [&](Launcher& self) {
        self.Presenter().Prompt(
            "Download 2.0 MiB?", {"Download", "Quit"},
            [&self, &answeredInFrame](int choice) {
                // The prompt is put up before the first frame, and its callback must wait for that
                // frame instead of running inside `Prompt`.
                answeredInFrame = engine::Engine::Current().FrameCount();
                // Choice 0 is the first button, "Download", so any other answer would end the run
                // as a failed patch.
                self.Finish({choice == 0, "", false});
            },
            1);
    };
    EXPECT_EQ(app.Run(), LaunchExitCode::Success);
    EXPECT_EQ(answeredInFrame, 1);
    EXPECT_NE(out_.str().find("> Download (--yes)"), std::string::npos);
}

TEST_F(LauncherTest, TheRunSeesTheChosenFoldersPlatformDeviceAndDisplay)
{
    auto options = Options();
    options.platform = engine::RuntimePlatform::Android;
    options.deviceModel = "Test Phone";
    options.displayModel = "tablet";
    Launcher app = Make(options);
    app.onSceneLoaded = [&](Launcher& self) {
        EXPECT_EQ(engine::Application::Platform(), engine::RuntimePlatform::Android);
        EXPECT_EQ(engine::Application::DeviceModel(), "Test Phone");
        // The expected paths are made canonical because the scratch folder may be reached through
        // a symbolic link.
        EXPECT_EQ(fs::path(engine::Application::PersistentDataPath()), fs::canonical(dir_ / "data"));
        EXPECT_EQ(fs::path(engine::Application::StreamingAssetsPath()), fs::canonical(package_));
        engine::Log::Info("a line for the log file");
        // The display choice reaches the engine as a deployment setting, under a key the launcher
        // options define.
        EXPECT_EQ(engine::DeploymentSettings::Get(launcher::LaunchOptions::kDisplayModelSetting), "tablet");
        const auto roots = engine::Engine::Current().Scenes().GetActiveScene().GetRootGameObjects();
        ASSERT_EQ(roots.size(), 1u);
        EXPECT_EQ(roots[0]->GetName(), "PatchRoot");
        self.Finish({true, "", false});
    };
    EXPECT_EQ(app.Run(), LaunchExitCode::Success);
    EXPECT_TRUE(fs::is_directory(dir_ / "data"));
    // The launcher object still exists here, so the line must have reached the file by the end of
    // `Run`, not at destruction.
    std::ifstream log(dir_ / "data" / launcher::LaunchOptions::kLogFileName);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("[Log] a line for the log file"), std::string::npos) << "the engine log goes to the file";
}

// The probe type is registered only by an object file nothing refers to (WholeArchiveProbe.cpp),
// linked whole as the launcher links the framework.
TEST_F(LauncherTest, ComponentTypesOnlyContentNamesArePresent)
{
    // Names the probe type only as a string in the scene, so no symbol here makes the linker keep
    // it.
    Launcher app = Make(Options(R"({"name": "Launch", "objects": [{"name": "Probe", "components": [
        {"type": "gctest.WholeArchiveProbe", "fields": {"value": 5}}]}]})"));
    app.onSceneLoaded = [](Launcher& self) {
        // Writing the scene back out shows that the component was really created and its field
        // read: an unknown type would have failed the load.
        const auto scene = engine::SceneSerializer::Write(engine::Engine::Current().Scenes().GetActiveScene());
        EXPECT_NE(scene.dump().find("\"value\":5"), std::string::npos) << scene.dump();
        self.Finish({true, "", false});
    };
    EXPECT_EQ(app.Run(), LaunchExitCode::Success) << err_.str();
}

// A launch scene with a UI of its own, shown by the UI-tree screen: the run goes on past the
// recorded outcome until the application quits, and ends with that outcome's code.
TEST_F(LauncherTest, TheUiTreeScreenShowsTheSceneAndRunsUntilTheApplicationQuits)
{
    // `confirmButton` 5 refers to the id of the Button component on "Play", not to an object. That
    // link makes "Play" the answer chosen automatically.
    const char* scene = R"({"name": "Launch", "objects": [
        {"id": 1, "name": "Canvas", "components": [{"type": "engine.ui.RectTransform"}, {"type": "engine.ui.Canvas"}],
         "children": [
            {"id": 2, "name": "Status", "components": [
                {"type": "engine.ui.RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [1, 1], "sizeDelta": [0, 40]}},
                {"type": "engine.ui.Text", "fields": {"text": "Content is up to date"}}]},
            {"id": 3, "name": "Dialog", "components": [
                {"type": "engine.ui.RectTransform", "fields": {"sizeDelta": [400, 200]}},
                {"type": "engine.ui.DialogPanel", "fields": {"confirmButton": 5}}],
             "children": [{"id": 4, "name": "Play", "components": [
                {"type": "engine.ui.RectTransform", "fields": {"sizeDelta": [200, 60]}},
                {"type": "engine.ui.Image"},
                {"type": "engine.ui.Button", "id": 5}]}]}]},
        {"id": 6, "name": "EventSystem", "components": [{"type": "engine.ui.EventSystem"}]}]})";
    Launcher app = Make(Options(scene));
    // Separate from `out_`, so that the screen's text can be compared whole.
    std::ostringstream screen;
    launcher::UiTreePresenter::Io io {screen};
    launcher::UiTreePresenter presenter({true, true}, std::move(io));
    std::vector<engine::Connection> connections;
    app.onSceneLoaded = [&](Launcher& self) {
        // Attached once the scene is loaded, since the presenter shows that scene's UI.
        presenter.Attach(self);
        // Unlike `Finish`, this stores the result without ending the run.
        self.RecordOutcome({true, "", false});
        auto play = engine::FindObjectOfType<engine::ui::Button>();
        // The only way this run ends: the automatic answer clicks "Play", and the click quits the
        // application.
        connections.push_back(play->OnClick().Connect([] { engine::Application::Quit(); }));
    };
    EXPECT_EQ(app.Run(), LaunchExitCode::Success);
    // An exact match: the status text, the offered button and the automatic answer each appear
    // once, although the run draws from a live scene.
    EXPECT_EQ(screen.str(), "Content is up to date\n? [1] Play\n> [1] Play (--yes)\n");
}

} // namespace
