// launcher [options]: runs the launch scene of an application package (see Launcher.h and
// --help).
#include <atomic>
#include <csignal>
#include <iostream>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "apps/launcher/KeyboardInput.h"
#include "apps/launcher/Launcher.h"
#include "apps/launcher/PatchFlowPresenter.h"

namespace {

std::atomic<bool> interrupted {false};

void OnSignal(int) { interrupted = true; }

void InstallSignalHandlers()
{
    struct sigaction action { };
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // A second signal ends the process at once, for a run that no longer reaches its loop.
    action.sa_flags = SA_RESETHAND;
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
    launcher::KeyboardInput keyboard(STDIN_FILENO);
    launcher::Launcher app(parsed.options, {std::cout, std::cerr, &keyboard, ::isatty(STDOUT_FILENO) == 1});
    launcher::PatchFlowPresenter flow;
    app.onSceneLoaded = [&flow](launcher::Launcher& self) { flow.Attach(self); };
    return static_cast<int>(app.Run(&interrupted));
}
