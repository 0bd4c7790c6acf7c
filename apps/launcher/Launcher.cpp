/*
 * Carries one launcher run from the folder checks to the exit code. Run prepares the folders and
 * the environment, builds the engine, attaches the log file, loads the scene, then ticks the
 * engine through a FrameLoop. The loop watches `outcome_`, which Finish sets from within a frame,
 * besides the engine's quitting state and the interrupt flag. The steps depend on their order: the
 * setting override comes before the engine, and the engine before the scene.
 */
#include "apps/launcher/Launcher.h"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "engine/core/DeploymentSettings.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneSerializer.h"
#include "engine/json/Json.h"
#include "engine/sdk/PackagedFiles.h"

namespace launcher {

namespace fs = std::filesystem;

LaunchExitCode ExitCodeFor(const std::optional<PatchOutcome>& outcome)
{
    if (!outcome) {
        return LaunchExitCode::QuitBeforeOutcome;
    }
    // Failure is looked at first, so a failed flow that also asks for a restart gives PatchFailed.
    if (!outcome->success) {
        return LaunchExitCode::PatchFailed;
    }
    return outcome->needReboot ? LaunchExitCode::RestartRequired : LaunchExitCode::Success;
}

// The presenter is built from `options_` and `env_`, not from the parameters, which have been
// moved from by then. This relies on both members being declared before it.
Launcher::Launcher(LaunchOptions options, Environment environment)
    : options_(std::move(options)),
      env_(std::move(environment)),
      presenter_(env_.out, env_.input, {env_.interactive, options_.assumeYes, 24}, env_.clock)
{
}

LaunchExitCode Launcher::Fail(LaunchExitCode code, const std::string& message)
{
    env_.err << "launcher: " << message << '\n' << std::flush;
    return code;
}

void Launcher::Finish(PatchOutcome outcome)
{
    // Keeps a second completion from being shown or replacing the first. Setting `outcome_` below
    // is what stops the loop in Run, once the current tick has returned.
    if (outcome_) {
        return;
    }
    presenter_.Outcome(outcome.success, outcome.error, outcome.needReboot);
    outcome_ = std::move(outcome);
}

// The loop in Run does not look at `recorded_`, so frames go on. It serves only as the fallback
// when the exit code is chosen.
void Launcher::RecordOutcome(PatchOutcome outcome)
{
    if (!recorded_) {
        recorded_ = std::move(outcome);
    }
}

std::optional<std::string> Launcher::LoadLaunchScene()
{
    // Whatever the reader, the parser or the serializer throws as a std::exception becomes one
    // message, which Run reports as LaunchSceneInvalid.
    try {
        // Read through the package reader, so the scene file cannot lie outside the package.
        engine::sdk::PackagedFiles::Initialize();
        const std::string text = engine::sdk::PackagedFiles::ReadAllText(options_.sceneFile);
        engine::SceneSerializer::Load(engine::json::Parse(text, options_.sceneFile));
    } catch (const std::exception& error) {
        return "the launch scene \"" + options_.sceneFile + "\" cannot be loaded: " + error.what();
    }
    return std::nullopt;
}

LaunchExitCode Launcher::Run(const std::atomic<bool>* interrupted)
{
    std::error_code ec;
    if (!fs::is_directory(options_.packageDir, ec)) {
        return Fail(LaunchExitCode::PackageMissing,
            "the package folder \"" + options_.packageDir.string() + "\" does not exist or is no folder");
    }
    // A folder that already exists is no error here.
    fs::create_directories(options_.persistentDataDir, ec);
    if (ec || !fs::is_directory(options_.persistentDataDir, ec)) {
        return Fail(LaunchExitCode::DataFolderUnusable,
            "the persistent-data folder \"" + options_.persistentDataDir.string() + "\" cannot be made");
    }
    // Settings are read through their environment overrides first, so these hold for the run.
    const auto overrideSetting = [](const char* key, const std::optional<std::string>& value) {
        if (value) {
            ::setenv(engine::DeploymentSettings::EnvironmentName(key).c_str(), value->c_str(), 1);
        }
    };
    // Replaces a value already in the environment, but only when --display was given; otherwise
    // the environment is left as it was.
    overrideSetting(LaunchOptions::kDisplayModelSetting, options_.displayModel);

    engine::EngineOptions engineOptions;
    // The player sees the presenter's lines; the engine log goes to a file (and to the terminal
    // with --verbose).
    engineOptions.echoLog = options_.verbose;
    // canonical needs a path that exists, so it comes after both folder checks. It makes the paths
    // absolute and resolves symbolic links.
    engineOptions.streamingAssetsPath = fs::canonical(options_.packageDir, ec);
    engineOptions.persistentDataPath = fs::canonical(options_.persistentDataDir, ec);
    if (options_.platform) {
        engineOptions.platform = *options_.platform;
    }
    if (options_.deviceModel) {
        engineOptions.deviceModel = *options_.deviceModel;
    }
    engine::Engine engine(engineOptions);
    const fs::path logPath = engineOptions.persistentDataPath / LaunchOptions::kLogFileName;
    std::ofstream logFile(logPath, std::ios::trunc);
    // Declared after `logFile`, which the handler holds by reference, so it is destroyed before
    // the stream is.
    engine::Connection logging = engine::Log::MessageReceived().Connect(
        [&logFile](const std::string& condition, const std::string& stackTrace, engine::LogType type) {
            logFile << '[' << engine::LogTypeName(type) << "] " << condition << '\n';
            if (!stackTrace.empty() && type != engine::LogType::Log && type != engine::LogType::Warning)
                logFile << stackTrace;
            // Flushed per message, so the file is complete up to the last one even if the process
            // dies.
            logFile.flush();
        });

    if (const auto failure = LoadLaunchScene()) {
        return Fail(LaunchExitCode::LaunchSceneInvalid, *failure);
    }
    engine.AddFrameHook(engine::FramePhase::Input, [this] { presenter_.Poll(); });
    // The handler may already call Finish, for instance when the scene lacks the flow's component.
    // The loop's condition is then false at the start and no frame runs.
    if (onSceneLoaded) {
        onSceneLoaded(*this);
    }

    const auto isInterrupted = [interrupted] { return interrupted && interrupted->load(); };
    FrameLoop loop(options_.frameRate, env_.loopHooks);
    loop.Run([&engine](float dt) { engine.Tick(dt); },
        [&] { return !outcome_ && !engine.IsQuitting() && !isInterrupted(); });

    // However the run ends, the application quits as it would on a device: the quit hooks run
    // and the player preferences are saved.
    const bool quitByApplication = engine.IsQuitting();
    // The state was saved above because, after this Quit, an application that quit by itself could
    // no longer be told from one stopped here.
    if (!quitByApplication) {
        engine.Quit();
    }
    // An interrupt counts only when nothing else ended the run. An outcome passed to Finish wins
    // over it, one kept by RecordOutcome does not.
    if (!outcome_ && !quitByApplication && isInterrupted()) {
        env_.err << "launcher: interrupted\n" << std::flush;
        return LaunchExitCode::Interrupted;
    }
    // With neither outcome present, the empty optional gives QuitBeforeOutcome.
    const LaunchExitCode code = ExitCodeFor(outcome_ ? outcome_ : recorded_);
    if (code != LaunchExitCode::Success && !options_.verbose)
        env_.err << "launcher: the log of this run is in " << logPath.string() << "\n" << std::flush;
    return code;
}

} // namespace launcher
