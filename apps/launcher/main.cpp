// launcher [options]: runs the launch scene of an application package (see Launcher.h and
// --help).
#include <atomic>
#include <csignal>
#include <iostream>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "apps/launcher/KeyboardInput.h"
#include "apps/launcher/Launcher.h"
#include "apps/launcher/PatchFlowPresenter.h"
#include "apps/launcher/RawTerminal.h"
#include "apps/launcher/TerminalSize.h"
#include "apps/launcher/UiTreePresenter.h"

namespace {

std::atomic<bool> interrupted {false};

// The first signal ends the run after the current frame; a second, for a run that no longer
// reaches its loop, ends the process at once, with the terminal given back first.
void OnSignal(int signal)
{
    if (interrupted.exchange(true)) {
        launcher::RawTerminal::RestoreNow();
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
}

void InstallSignalHandlers()
{
    struct sigaction action { };
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const launcher::ParsedArguments parsed = launcher::ParseLaunchArguments(args);
    if (parsed.error) {
        std::cerr << "launcher: " << *parsed.error << "\n(launcher --help lists the options)\n";
        return static_cast<int>(launcher::LaunchExitCode::Usage);
    }
    if (parsed.options.help) {
        std::cout << launcher::LaunchHelpText();
        return 0;
    }
    InstallSignalHandlers();
    const bool plain = parsed.options.plain || ::isatty(STDOUT_FILENO) != 1;
    launcher::KeyboardInput keyboard(STDIN_FILENO);
    launcher::Launcher app(parsed.options, {std::cout, std::cerr, &keyboard, !plain});

    launcher::PatchFlowPresenter flow;
    const auto showFlow = [&flow](launcher::Launcher& self) { flow.Attach(self); };

    std::unique_ptr<launcher::RawTerminal> terminal;
    std::optional<launcher::UiTreePresenter> screen;
    const auto showUiTree = [&](launcher::Launcher& self) {
        terminal = launcher::RawTerminal::Take(STDIN_FILENO, plain ? -1 : STDOUT_FILENO);
        launcher::UiTreePresenter::Io io {std::cout};
        io.input = &keyboard;
        io.rawKeys = terminal && terminal->RawInput();
        io.size = [] { return launcher::TerminalSize(STDOUT_FILENO); };
        io.redrawAll = [] { return launcher::RawTerminal::TakeResumed(); };
        screen.emplace(launcher::UiTreePresenter::Settings {plain, parsed.options.assumeYes}, std::move(io));
        screen->Attach(self);
    };

    // The launch scene's patch screen on the terminal, with its keyboard; false shows the start-up
    // flow through the interim presenter instead (a launch scene without a screen of its own).
    constexpr bool kShowUiTree = true;
    app.onSceneLoaded = [&](launcher::Launcher& self) { kShowUiTree ? showUiTree(self) : showFlow(self); };
    return static_cast<int>(app.Run(&interrupted));
}
