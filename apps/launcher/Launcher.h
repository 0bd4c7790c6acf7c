#pragma once
// The launcher application: checks the folders, starts the engine on them, loads the launch
// scene from the package and runs it in real time until the start-up flow reports its end
// (Finish), the application quits, or the process is interrupted. Every end quits the
// application (its quit hooks run, the player preferences are saved) before the engine goes.
//
// Whatever drives the start-up is wired in `onSceneLoaded`, which runs once the launch scene is
// loaded and before its first frame: it subscribes to the flow's events, forwards them to
// Presenter() and calls Finish with the completion. Handlers that capture the flow's component
// hold an engine::Ref to it, so an answer that arrives after it is gone reaches nothing.
#include <atomic>
#include <functional>
#include <iosfwd>
#include <optional>

#include "apps/launcher/FrameLoop.h"
#include "apps/launcher/LaunchExitCode.h"
#include "apps/launcher/LaunchOptions.h"
#include "apps/launcher/TerminalPresenter.h"

namespace launcher {

class KeyboardInput;

class Launcher {
public:
    struct Environment {
        std::ostream& out;
        std::ostream& err;
        // The keyboard, or null for none.
        KeyboardInput* input = nullptr;
        // The output is a terminal: the progress line is redrawn in place.
        bool interactive = false;
        FrameLoop::Hooks loopHooks = FrameLoop::Hooks::System();
        TerminalPresenter::Clock clock = TerminalPresenter::SteadySeconds();
    };

    Launcher(LaunchOptions options, Environment environment);
    Launcher(const Launcher&) = delete;
    Launcher& operator=(const Launcher&) = delete;

    std::function<void(Launcher&)> onSceneLoaded;

    // The whole run; `interrupted` (may be null) is read before every frame. Messages about the
    // folders and the scene go to the error stream.
    LaunchExitCode Run(const std::atomic<bool>* interrupted = nullptr);

    TerminalPresenter& Presenter() { return presenter_; }
    // Shows the outcome and ends the run after the current frame. Only the first call counts.
    void Finish(PatchOutcome outcome);
    const std::optional<PatchOutcome>& Outcome() const { return outcome_; }
    // Keeps the flow's outcome for the exit code without ending the run, for a screen that goes
    // on into the game after the flow. Only the first call counts; Finish overrides it.
    void RecordOutcome(PatchOutcome outcome);

private:
    LaunchExitCode Fail(LaunchExitCode code, const std::string& message);
    // Reads and loads the launch scene; the failure's message, or none.
    std::optional<std::string> LoadLaunchScene();

    LaunchOptions options_;
    Environment env_;
    TerminalPresenter presenter_;
    std::optional<PatchOutcome> outcome_;
    std::optional<PatchOutcome> recorded_;
};

} // namespace launcher
