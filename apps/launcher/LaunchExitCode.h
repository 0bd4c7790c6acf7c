#pragma once
// How a launcher run ended, as its process exit code: 0 only for a completed flow, and one code
// per kind of failure, so scripts can tell them apart.
#include <optional>
#include <string>

namespace launcher {

enum class LaunchExitCode : int {
    Success = 0,
    // The start-up flow ended and reported failure.
    PatchFailed = 1,
    Usage = 2,
    PackageMissing = 3,
    DataFolderUnusable = 4,
    // Missing, outside the package, not JSON, or naming what the engine cannot build.
    LaunchSceneInvalid = 5,
    // The application quit before the flow ended (a declined prompt, a forced update).
    QuitBeforeOutcome = 6,
    // The flow completed but only a restart can load the new content.
    RestartRequired = 7,
    // SIGINT or SIGTERM.
    Interrupted = 130,
};

// The end the start-up flow reports (its completion event's arguments).
struct PatchOutcome {
    bool success = false;
    std::string error;
    bool needReboot = false;
};

// Success, RestartRequired or PatchFailed for a reported outcome; QuitBeforeOutcome without one.
LaunchExitCode ExitCodeFor(const std::optional<PatchOutcome>& outcome);

} // namespace launcher
