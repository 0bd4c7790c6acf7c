// The launcher running a launch scene with the patch flow against the content server: the flow's
// events reach the terminal, --yes answers its prompts, and its completion is the run's outcome.
#include "apps/launcher/PatchFlowPresenter.h"

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "apps/launcher/Launcher.h"
#include "engine/json/Json.h"
#include "tests/support/TempDir.h"
#include "tools/ContentBuilder.h"
#include "tools/ContentServer.h"

namespace {

namespace fs = std::filesystem;
using engine::json::Json;
using launcher::LaunchExitCode;

// The scene's only object carries GameCore.PatchManager, the component whose absence the second
// test turns into a failed run.
constexpr const char* kFlowScene = R"({"name": "Launch", "objects": [{"id": 1, "name": "PatchManager",
    "components": [{"type": "GameCore.PatchManager", "id": 2, "fields": {"downloadTimeout": 0}}]}]})";

// Creates the parent folders first, because a stream does not make them and would fail to open.
// Binary mode keeps the random bytes as they are, and the temporary stream closes at the end of
// the statement, so the file is complete when the call returns.
void Write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class PatchFlowPresenterTest : public ::testing::Test {
protected:
    // The served folder is made before the server gets it as its root. The server already runs
    // when a test body starts, since BuildContent writes its Url() into both builds.
    PatchFlowPresenterTest()
    {
        fs::create_directories(dir_ / "server");
        tools::ContentServerOptions options;
        options.root = dir_ / "server";
        server_ = std::make_unique<tools::ContentServer>(options);
        server_->Start();
    }

    // An older package and a newer server build whose remote group is over the prompt size.
    void BuildContent()
    {
        // A fixed seed gives the same content on every run. Random bytes hardly compress, so the
        // download stays near 1200 * 1024 = 1228800 bytes, which the prompt shows as 1.2 MiB.
        std::mt19937 random(7);
        std::string big(1200 * 1024, '\0');
        for (char& c : big) {
            c = static_cast<char>(random());
        }
        Write(dir_ / "src" / "old.txt", "old");
        Write(dir_ / "src" / "new.bin", big);
        // Both builds describe the same address and differ only in patch version and source file,
        // so the second one is an update of the first.
        const auto description = [this](const char* patch, const char* source) {
            return Json {{"buildTarget", "LinuxPlayer"}, {"remoteLoadUrl", server_->Url() + "/LinuxPlayer"},
                {"remoteFolder", "LinuxPlayer"},
                {"gameVersion",
                    {{"bundleVersion", "1.0"}, {"patchVersion", patch}, {"platform", "LinuxPlayer"},
                        {"patchUrl", server_->Url()}}},
                {"groups",
                    Json::array({{{"name", "levels"}, {"remote", true},
                        {"entries",
                            Json::array(
                                {{{"address", "Assets/levels/one"}, {"source", source}, {"kind", "bytes"}}})}}})}};
        };
        // The installed package is patch 0. Its server half goes to old_server, outside the
        // running server's root, so it is not what the launcher downloads.
        tools::BuildOptions package;
        package.packageDir = dir_ / "package";
        package.serverDir = dir_ / "old_server";
        tools::ContentBuilder::Build(
            tools::ContentDescription::FromJson(description("0", "old.txt"), dir_ / "src"), package);
        // Patch 1 is the reverse: its server half lands in the served folder, while Run never
        // reads new_package.
        tools::BuildOptions server;
        server.packageDir = dir_ / "new_package";
        server.serverDir = dir_ / "server";
        tools::ContentBuilder::Build(
            tools::ContentDescription::FromJson(description("1", "new.bin"), dir_ / "src"), server);
    }

    LaunchExitCode Run(const std::string& scene)
    {
        // Replaces a scene of that name in the package, so it has to follow BuildContent. Without
        // a build, this call is also what creates the package folder.
        Write(dir_ / "package" / "launch_scene.json", scene);
        launcher::LaunchOptions options;
        options.packageDir = dir_ / "package";
        options.persistentDataDir = dir_ / "data";
        options.assumeYes = true;
        options.frameRate = 200;
        launcher::Launcher app(options, {out_, err_, nullptr, false});
        launcher::PatchFlowPresenter flow;
        // The callback holds flow by reference. That works because the result of Run() is computed
        // before either local is destroyed.
        app.onSceneLoaded = [&flow](launcher::Launcher& self) { flow.Attach(self); };
        return app.Run();
    }

    // Declared first and so destroyed last: the server goes away before the folder it serves.
    gctest::TempDir dir_;
    std::unique_ptr<tools::ContentServer> server_;
    std::ostringstream out_;
    std::ostringstream err_;
};

TEST_F(PatchFlowPresenterTest, ThePatchRunsToItsOutcomeWithThePromptsAnswered)
{
    BuildContent();
    EXPECT_EQ(Run(kFlowScene), LaunchExitCode::Success) << out_.str() << err_.str();
    const std::string shown = out_.str();
    // Each text is searched for on its own, so their order is not checked. Version 1.0.0 is bundle
    // version 1.0 with the old package's patch 0.
    for (const char* line : {"* Version 1.0.0", "* Checking for content updates...", "Download 1.2 MiB of new content?",
             "* Downloading content...", "* Content is up to date."}) {
        EXPECT_NE(shown.find(line), std::string::npos) << line << "\n" << shown;
    }
}

TEST_F(PatchFlowPresenterTest, ASceneWithoutThePatchFlowEndsAsAFailure)
{
    EXPECT_EQ(Run(R"({"name": "Launch", "objects": [{"id": 1, "name": "Empty"}]})"), LaunchExitCode::PatchFailed);
    EXPECT_NE(out_.str().find("the launch scene has no GameCore.PatchManager"), std::string::npos) << out_.str();
}

} // namespace
