// The demo content (demo/content) built as `./run demo` builds it and served by the content
// server: what the launcher will fetch is there, and is what the catalogs promise.
#include <string>

#include <gtest/gtest.h>

#include "engine/content/ContentHash.h"
#include "engine/json/FileIo.h"
#include "engine/json/Json.h"
#include "tests/support/DemoContent.h"
#include "tests/support/TempDir.h"
#include "tests/tools/RawHttp.h"
#include "tools/ContentServer.h"

namespace {

using engine::json::Json;
using engine::json::Parse;
using engine::json::ReadFile;

constexpr std::int64_t kPromptThreshold = 1048576;

class DemoContentTest : public ::testing::Test {
protected:
    // The reply to a GET of `url`, which must lie on the demo server.
    gctest::RawResponse Fetch(const std::string& url) const
    {
        EXPECT_TRUE(url.starts_with(server_->Url() + "/")) << url;
        return gctest::RawExchange(server_->Port(), "GET", url.substr(server_->Url().size()));
    }

    gctest::TempDir dir_;
    gctest::DemoContent demo_ {dir_.Path()};
    tools::ContentServer* server_ = &demo_.Server();
};

TEST_F(DemoContentTest, ThePackageIsOlderAndTheServerHoldsItsUpdate)
{
    const Json builtIn = Parse(ReadFile(dir_ / "package" / "game_version.json"));
    EXPECT_EQ(builtIn["patchVersion"], "1");
    EXPECT_EQ(builtIn["patchUrl"], server_->Url());

    // The version record where the start-up looks for it: patch root / platform / bundle version.
    const auto record = Fetch(builtIn["patchUrl"].get<std::string>() + "/" + builtIn["platform"].get<std::string>()
        + "/" + builtIn["bundleVersion"].get<std::string>() + "/game_version.json");
    ASSERT_EQ(record.status, 200);
    const Json remote = Parse(record.body);
    EXPECT_EQ(remote["patchVersion"], "2");
    EXPECT_GT(remote["announcementVersion"], builtIn["announcementVersion"]);
    EXPECT_FALSE(remote["announcement"].empty());

    // The remote hash the package's settings name is served and differs from the shipped catalog's.
    const Json settings = Parse(ReadFile(dir_ / "package" / "content" / "settings.json"));
    std::string remoteHashUrl;
    for (const auto& location : settings["m_CatalogLocations"]) {
        if (location["m_Keys"][0] == "ContentCatalogRemoteHash") {
            remoteHashUrl = location["m_InternalId"];
        }
    }
    const auto remoteHash = Fetch(remoteHashUrl);
    ASSERT_EQ(remoteHash.status, 200);
    EXPECT_EQ(remoteHash.body, ReadFile(dir_ / "server" / "LinuxPlayer" / "catalog_remote.hash"));
    EXPECT_NE(remoteHash.body, ReadFile(dir_ / "package" / "content" / "catalog.hash"));
}

TEST_F(DemoContentTest, EveryRemoteBundleIsServedAsTheCatalogDescribesIt)
{
    const auto catalog = Fetch(server_->Url() + "/LinuxPlayer/catalog_remote.json");
    ASSERT_EQ(catalog.status, 200);
    std::int64_t remoteBytes = 0;
    int remoteBundles = 0;
    const Json parsed = Parse(catalog.body);
    ASSERT_TRUE(parsed.contains("bundles")) << catalog.body.substr(0, 300);
    for (const auto& bundle : parsed["bundles"]) {
        const std::string id = bundle["internalId"];
        if (!id.starts_with("http")) {
            continue;
        }
        SCOPED_TRACE(id);
        const auto reply = Fetch(id);
        ASSERT_EQ(reply.status, 200);
        EXPECT_EQ(static_cast<std::int64_t>(reply.body.size()), bundle["size"].get<std::int64_t>());
        EXPECT_EQ(engine::content::ContentHash::Hash128Hex(reply.body), bundle["hash"]);
        remoteBytes += bundle["size"].get<std::int64_t>();
        ++remoteBundles;
    }
    EXPECT_GE(remoteBundles, 2);
    // Enough to download that the player is asked first.
    EXPECT_GT(remoteBytes, kPromptThreshold);
}

} // namespace
