/*
 * Turns the command line into LaunchOptions in one pass over the arguments, and builds the help
 * text from the same constants. Each argument is split into a name and perhaps an inline value,
 * then sorted into flags, options with a value, or an error. The first error ends the parse, and
 * the folder defaults are filled in only after the loop has accepted every argument.
 */
#include "apps/launcher/LaunchOptions.h"

#include <charconv>

#include "apps/launcher/FrameLoop.h"
#include "engine/core/Engine.h"

namespace launcher {

namespace {

// Only the wording of the --platform error. Which names are accepted is decided by
// engine::ParseRuntimePlatform, so a new platform has to be added here and in the help text by
// hand.
const char* const kPlatformNames
    = "Android, IPhonePlayer, WindowsPlayer, OSXPlayer, LinuxPlayer, WindowsEditor, OSXEditor, LinuxEditor";

// An absolute web address with a host: "http://host[:port][/path]" or "https://...".
} // namespace

std::string LaunchHelpText()
{
    // The scene file, display setting and frame rate figures are spliced in from their constants
    // and follow them. The platform names and exit codes are plain text, to be kept in step with
    // LaunchExitCode and the engine.
    return std::string(R"(usage: launcher [options]

Runs the launch scene of an application package in real time until the start-up flow ends.

  --package <folder>       the application package (default: the deployment's streaming assets)
  --data <folder>          the persistent-data folder, made when missing (default: the
                           deployment's persistent data path)
  --scene <file>           the launch scene document inside the package (default: )")
        + LaunchOptions::kDefaultSceneFile + R"()
  --platform <name>        run as this platform (default: the deployment's runtime_platform):
                           Android, IPhonePlayer, WindowsPlayer, OSXPlayer, LinuxPlayer,
                           WindowsEditor, OSXEditor or LinuxEditor
  --device-model <text>    the device model the application reports (default: the machine's)
  --display <model>        the display the headless screen pretends to be: phone, tablet or
                           desktop, or a native size WxH, each with comma-separated overrides
                           (hz=, modes=, window=, fullscreen=, notch=, insets=, settle=); sets
                           the deployment setting )"
        + LaunchOptions::kDisplayModelSetting + R"( for the run (default: desktop)
  --yes                    answer every prompt with its first choice, every dialog with its
                           confirming button (for scripts)
  --plain                  one line per change, no cursor movement, for logs and pipes (the
                           default when the output is no terminal)
  --verbose                print the engine log on the terminal too (it always goes to
                           launcher.log in the persistent-data folder)
  --fps <n>                frames per second, )"
        + std::to_string(FrameLoop::kMinFrameRate) + " to " + std::to_string(FrameLoop::kMaxFrameRate)
        + " (default: " + std::to_string(LaunchOptions::kDefaultFrameRate) + R"()
  --help                   this text

Exit codes: 0 the flow completed, 1 the flow failed, 2 a wrong command line, 3 no package
folder, 4 the persistent-data folder cannot be made, 5 the launch scene cannot be loaded,
6 the application quit before the flow ended, 7 completed but a restart is needed,
130 interrupted.
)";
}

ParsedArguments ParseLaunchArguments(std::span<const std::string_view> args)
{
    ParsedArguments parsed;
    LaunchOptions& options = parsed.options;
    // Returns a copy of `parsed` with the error set, so a failing branch can return it directly.
    // The options read so far stay in it, but the folders are still empty, since they are filled
    // in at the very end.
    const auto fail = [&parsed](std::string message) {
        parsed.error = std::move(message);
        return parsed;
    };
    // Held apart from the options so that a folder not given can be told from one that was. A
    // repeated option overwrites the earlier one, so the last counts.
    std::optional<std::filesystem::path> package;
    std::optional<std::filesystem::path> data;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view name = args[i];
        std::optional<std::string_view> inlineValue;
        // Split at the first '=' only, so "--display=phone,hz=60" gives the name "--display" and
        // the value "phone,hz=60". An argument without the leading "--" is left whole and ends up
        // as an unknown option.
        if (const std::size_t eq = name.find('='); name.starts_with("--") && eq != std::string_view::npos) {
            inlineValue = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        // A new flag needs a place here and in the choice below, whose last branch takes whatever
        // is left as --verbose. --help does not stop the parse: a wrong option after it is still
        // an error.
        const bool isFlag = name == "--help" || name == "--yes" || name == "--verbose" || name == "--plain";
        if (isFlag) {
            if (inlineValue) {
                return fail("\"" + std::string(name) + "\" takes no value");
            }
            (name == "--help"           ? options.help
                    : name == "--yes"   ? options.assumeYes
                    : name == "--plain" ? options.plain
                                        : options.verbose)
                = true;
            continue;
        }
        // The chain below ends in a plain else that stands for --fps, so an option added here
        // needs its own branch there, or its value would be read as a frame rate.
        const bool known = name == "--package" || name == "--data" || name == "--scene" || name == "--platform"
            || name == "--device-model" || name == "--display" || name == "--fps";
        if (!known) {
            // Quotes the argument as typed, with any "=value", because `name` has already been
            // cut.
            return fail("unknown option \"" + std::string(args[i]) + "\"");
        }
        if (!inlineValue && i + 1 >= args.size()) {
            return fail("\"" + std::string(name) + "\" needs a value");
        }
        // Stepping `i` here makes the loop pass over the value. The check above has made sure that
        // there is a next argument, which is taken as it stands, even when it begins with "--".
        const std::string_view value = inlineValue ? *inlineValue : args[++i];
        // Catches both "--data=" and an empty argument after "--data".
        if (value.empty()) {
            return fail("\"" + std::string(name) + "\" needs a value");
        }
        if (name == "--package") {
            package = std::filesystem::path(value);
        } else if (name == "--data") {
            data = std::filesystem::path(value);
        } else if (name == "--scene") {
            options.sceneFile = value;
        } else if (name == "--platform") {
            options.platform = engine::ParseRuntimePlatform(value);
            if (!options.platform) {
                return fail("--platform names no known platform; one of " + std::string(kPlatformNames));
            }
        } else if (name == "--device-model") {
            options.deviceModel = std::string(value);
        } else if (name == "--display") {
            options.displayModel = std::string(value);
        } else {
            int rate = 0;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), rate);
            // from_chars stops at the first character that is no digit: "60x" yields 60 but leaves
            // `end` before the 'x', and is refused. "abc" and a number too large for int set
            // `error`, while "-5" parses and fails the range check.
            if (error != std::errc() || end != value.data() + value.size() || rate < FrameLoop::kMinFrameRate
                || rate > FrameLoop::kMaxFrameRate) {
                return fail("--fps needs a whole number from " + std::to_string(FrameLoop::kMinFrameRate) + " to "
                    + std::to_string(FrameLoop::kMaxFrameRate));
            }
            options.frameRate = rate;
        }
    }
    // The deployment defaults are read only when needed: they may log about a missing file.
    options.packageDir = package ? *package : engine::EngineOptions::DefaultStreamingAssetsPath();
    options.persistentDataDir = data ? *data : engine::EngineOptions::DefaultPersistentDataPath();
    return parsed;
}

} // namespace launcher
