// The launcher program itself on the demo content: built as `./run demo` builds it, served by the
// content server on 127.0.0.1, answered through its keyboard input (lines on a pipe) from a fresh
// persistent-data folder to the downloaded gameplay's greeting; a second start finds everything
// cached and downloads nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/json/FileIo.h"
#include "tests/apps/launcher/ChildProcess.h"
#include "tests/support/TempDir.h"
#include "tools/ContentBuilder.h"
#include "tools/ContentDescription.h"
#include "tools/ContentServer.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

class LauncherBinaryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(dir_ / "server");
        tools::ContentServerOptions options;
        options.root = dir_ / "server";
        server_ = std::make_unique<tools::ContentServer>(options);
        server_->Start();

        fs::copy(fs::path(GC_SOURCE_DIR) / "demo" / "content", dir_ / "src", fs::copy_options::recursive);
        for (const char* description : {"package.json", "server.json"}) {
            const fs::path path = dir_ / "src" / description;
            engine::json::WriteFileAtomically(path, Replace(engine::json::ReadFile(path), "@SERVER_URL@", server_->Url()));
        }
        fs::create_directories(dir_ / "src" / "generated");
        std::ofstream(dir_ / "src" / "generated" / "tiles.bytes", std::ios::binary) << std::string(1600000, 't');
        Build("package.json", dir_ / "package", dir_ / "scratch_server");
        Build("server.json", dir_ / "scratch_package", dir_ / "server");
        fs::copy_file(dir_ / "src" / "launch_scene.json", dir_ / "package" / "launch_scene.json");
    }

    void Build(const char* description, const fs::path& package, const fs::path& server) const
    {
        tools::BuildOptions options;
        options.packageDir = package;
        options.serverDir = server;
        tools::ContentBuilder::Build(tools::ContentDescription::Load(dir_ / "src" / description), options);
    }

    std::unique_ptr<gctest::ChildProcess> StartLauncher()
    {
        return std::make_unique<gctest::ChildProcess>(GC_LAUNCHER_BINARY,
            std::vector<std::string> {"--package", (dir_ / "package").string(), "--data", (dir_ / "data").string(),
                "--plain", "--fps", "60"});
    }

    // Bundle downloads the server answered.
    int BundleRequests() const
    {
        int count = 0;
        for (const tools::ServedRequest& request : server_->Requests())
            count += request.path.ends_with(".bundle");
        return count;
    }

    gctest::TempDir dir_;
    std::unique_ptr<tools::ContentServer> server_;
};

TEST_F(LauncherBinaryTest, FromAFreshDataFolderToTheGameplaysGreetingAndASecondStartThatDownloadsNothing)
{
    {
        auto launcher = StartLauncher();
        // The announcement, then the download prompt: each answered with its focused confirming button.
        ASSERT_TRUE(launcher->WaitForOutput("Patch 1.0.2 brings the new map tiles.", 60s)) << launcher->Output();
        launcher->WriteLine("");
        const std::size_t afterAnnouncement = launcher->Output().size();
        ASSERT_TRUE(launcher->WaitForOutput("of new content?", 60s, afterAnnouncement)) << launcher->Output();
        launcher->WriteLine("");
        // The downloaded gameplay's greeting, with the time filled in; Escape leaves the game.
        ASSERT_TRUE(launcher->WaitForOutput("Welcome to patch 1.0.2! It is ", 120s)) << launcher->Output();
        launcher->WriteLine("esc");
        EXPECT_EQ(launcher->WaitForExit(60s), 0) << launcher->Output();
    }
    const int downloaded = BundleRequests();
    EXPECT_GT(downloaded, 0);

    auto again = StartLauncher();
    ASSERT_TRUE(again->WaitForOutput("Welcome to patch 1.0.2! It is ", 120s)) << again->Output();
    again->WriteLine("esc");
    EXPECT_EQ(again->WaitForExit(60s), 0) << again->Output();
    EXPECT_EQ(BundleRequests(), downloaded) << "everything was cached";
    EXPECT_EQ(again->Output().find("of new content?"), std::string::npos) << "no download prompt";
}

} // namespace
