// A full patch from an older package against nginx serving the same server folder, over http
// and over https with a CA made by the test; a certificate for another name is refused.
#include "NginxServer.h"
#include "PatchFlowFixture.h"
#include "TestCertificates.h"

#include <cstdlib>

namespace GameCore::test {
namespace {

// Both https tests and the http one follow one order: start nginx on a still empty server folder,
// then BuildFor with the port it got, then Start and RunUntilComplete.
class PatchNginxTest : public PatchFlowFixture {
protected:
    void SetUp() override
    {
        // A skip raised in SetUp keeps the test body from running, so no test goes on to start a
        // missing nginx.
        if (!gctest::NginxServer::Available()) {
            GTEST_SKIP() << "nginx is not installed (./run test installs it)";
        }
    }

    void BuildFor(const std::string& url)
    {
        // The address holds the port, so the caller has to have nginx running before it can call
        // this.
        UseServerUrl(url);
        WriteText(Sources() / "hello.txt", "hello");
        RandomSource("old.bin", 300 * 1024, 1);
        RandomSource("new.bin", 300 * 1024, 2);
        // Package and server share the base group and the asset path Assets/levels/one.bin. Only
        // the source behind that path differs, so the levels group is what the patch has to
        // replace.
        const auto groups = [this](const char* source) {
            return Json::array({Group("base", false, Json::array({TextEntry("Assets/base/hello.txt", "hello.txt")})),
                Group("levels", true, Json::array({TextEntry("Assets/levels/one.bin", source)}))});
        };
        BuildPackage(Description(GameVersionJson("0"), groups("old.bin")));
        BuildServer(Description(GameVersionJson("1"), groups("new.bin")));
    }

    void ExpectPatched()
    {
        EXPECT_TRUE(Events().success) << Events().error.value_or("");
        EXPECT_GT(Events().progressEvents, 0);
        const auto saved = GameVersion::CreateFromJson(ReadText(SavedVersion()));
        // The assertion leaves this helper before the pointer is read when no saved version can be
        // parsed.
        ASSERT_TRUE(saved);
        // The package was built with "0" and the server with "1", so 1.0.1 shows that the server's
        // version was saved.
        EXPECT_EQ(saved->fullVersion(), "1.0.1");
        EXPECT_FALSE(fs::exists(Locker()));
    }
};

TEST_F(PatchNginxTest, AFullPatchOverHttp)
{
    gctest::NginxServer nginx(Dir() / "nginx", Server());
    BuildFor("http://127.0.0.1:" + std::to_string(nginx.Port()));
    Start(10);
    ASSERT_TRUE(RunUntilComplete());
    ExpectPatched();
}

TEST_F(PatchNginxTest, AFullPatchOverHttpsWithTheTestCa)
{
    gctest::TestCertificates certificates(Dir() / "tls");
    // The client connects by address, so the certificate must carry an IP entry; a DNS entry would
    // not match 127.0.0.1.
    const auto server = certificates.Issue("server", "IP:127.0.0.1");
    ::setenv("GC_WEB_CA_FILE", certificates.CaFile().c_str(), 1);
    gctest::NginxServer nginx(Dir() / "nginx", Server(), gctest::NginxServer::Tls {server.certificate, server.key});
    BuildFor("https://127.0.0.1:" + std::to_string(nginx.Port()));
    Start(10);
    ASSERT_TRUE(RunUntilComplete());
    ExpectPatched();
}

TEST_F(PatchNginxTest, ACertificateForAnotherNameIsRefused)
{
    gctest::TestCertificates certificates(Dir() / "tls");
    // The same trusted CA signs this one, which leaves the name as the only reason to refuse it.
    const auto other = certificates.Issue("other", "DNS:other.test");
    ::setenv("GC_WEB_CA_FILE", certificates.CaFile().c_str(), 1);
    gctest::NginxServer nginx(Dir() / "nginx", Server(), gctest::NginxServer::Tls {other.certificate, other.key});
    BuildFor("https://127.0.0.1:" + std::to_string(nginx.Port()));
    Start(10);
    // True here means that the flow ended, not that it succeeded.
    ASSERT_TRUE(RunUntilComplete());
    // Nothing could be fetched: no remote record, the catalog check fails.
    EXPECT_FALSE(Events().success);
    EXPECT_TRUE(LoggedContaining("Error downloading file from https://127.0.0.1:"));
    const auto saved = GameVersion::CreateFromJson(ReadText(SavedVersion()));
    ASSERT_TRUE(saved);
    // The saved record keeps the version the package was built with.
    EXPECT_EQ(saved->fullVersion(), "1.0.0");
}

} // namespace
} // namespace GameCore::test
