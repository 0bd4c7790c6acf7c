#pragma once
// The launcher's command line.
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/Application.h"

namespace launcher {

struct LaunchOptions {
    static constexpr int kDefaultFrameRate = 30;
    static constexpr const char* kDefaultSceneFile = "launch_scene.json";
    // The deployment setting that --display sets for the run.
    static constexpr const char* kDisplayModelSetting = "display_model";
    // The engine log of a run, in the persistent-data folder.
    static constexpr const char* kLogFileName = "launcher.log";

    // The application package (the streaming-assets folder).
    std::filesystem::path packageDir;
    std::filesystem::path persistentDataDir;
    // The launch scene document, relative to the package folder.
    std::string sceneFile = kDefaultSceneFile;
    std::optional<engine::RuntimePlatform> platform;
    std::optional<std::string> deviceModel;
    // What the headless screen pretends to be, in the display model's text form ("phone",
    // "desktop,settle=never", "2400x1080,notch=80").
    std::optional<std::string> displayModel;
    bool assumeYes = false;
    // One line per change, no cursor movement (logs, pipes); the launcher takes it as well when
    // its output is no terminal.
    bool plain = false;
    // The engine log goes to the terminal as well as to the log file.
    bool verbose = false;
    int frameRate = kDefaultFrameRate;
    bool help = false;
};

struct ParsedArguments {
    LaunchOptions options;
    // Set when the command line is wrong; says what is wrong.
    std::optional<std::string> error;
};

// `args` without the program name. Options take their value as the next argument or after '='
// ("--fps 60", "--fps=60"). Folders not given come from the deployment defaults.
ParsedArguments ParseLaunchArguments(std::span<const std::string_view> args);
// The --help text: every option with its default.
std::string LaunchHelpText();

} // namespace launcher
