// The launcher program itself on the demo content: built as `./run demo` builds it, served by the
// content server on 127.0.0.1, answered through its keyboard input (lines on a pipe) from a fresh
// persistent-data folder to the downloaded gameplay's greeting; a second start finds everything
// cached and downloads nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "tests/apps/launcher/ChildProcess.h"
#include "tests/support/DemoContent.h"
#include "tests/support/TempDir.h"
#include "tools/ContentServer.h"

namespace {

using namespace std::chrono_literals;

class LauncherBinaryTest : public ::testing::Test {
protected:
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
    gctest::DemoContent demo_ {dir_.Path()};
    tools::ContentServer* server_ = &demo_.Server();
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
