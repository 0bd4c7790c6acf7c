/*
 * Checks which file paths content may use, how tokens in ids are expanded and which ids count as
 * remote. The fixture lays out a package, a cache and a folder outside both, joined by symbolic
 * links, and its Confine calls the real one with the package and the cache as allowed roots. One
 * table lists paths that must resolve to a given file, the other paths that must throw. The
 * remaining tests work on strings alone and need no folders.
 */
#include "engine/content/ContentPaths.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/content/ContentError.h"
#include "tests/support/TempDir.h"

namespace engine::content {
namespace {

namespace fs = std::filesystem;
using gctest::TempDir;

class ContentPathsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(package() / "content" / "LinuxPlayer");
        fs::create_directories(cache());
        fs::create_directories(dir_ / "outside");
        // The outside file really exists, so a refusal cannot be put down to a missing file.
        std::ofstream(dir_ / "outside" / "secret.txt") << "secret";
        std::ofstream(package() / "content" / "LinuxPlayer" / "ui.bundle") << "x";
        // One link leads from the package to the outside folder, the other from the cache into the
        // package, so the two tables can tell a link's target from its location.
        fs::create_symlink(dir_ / "outside", package() / "content" / "link_out");
        fs::create_symlink(package() / "content" / "LinuxPlayer", cache() / "link_in");
    }

    fs::path package() const { return dir_ / "package"; }
    fs::path cache() const { return dir_ / "data" / "content"; }
    // Relative paths start at package/content, one level below the package root, while the allowed
    // area is the whole package plus the cache folder.
    fs::path Confine(const std::string& path) const
    {
        return ContentPaths::Confine(path, package() / "content", {package(), cache()});
    }

    TempDir dir_;
};

TEST_F(ContentPathsTest, PathsInsideThePackageOrCacheResolve)
{
    struct Case {
        const char* name;
        std::string path;
        fs::path expected;
    };
    // The expected values are resolved paths: dot-dot parts are gone, backslashes act as
    // separators and the link is replaced by its target. The cache case shows that a file need not
    // exist yet.
    const Case cases[] = {
        {"absolute in package", (package() / "content/LinuxPlayer/ui.bundle").string(),
            package() / "content/LinuxPlayer/ui.bundle"},
        {"relative to the runtime path", "LinuxPlayer/ui.bundle", package() / "content/LinuxPlayer/ui.bundle"},
        {"dot-dot that stays inside", "LinuxPlayer/../LinuxPlayer/ui.bundle",
            package() / "content/LinuxPlayer/ui.bundle"},
        {"backslashes", "LinuxPlayer\\ui.bundle", package() / "content/LinuxPlayer/ui.bundle"},
        {"cache file not yet written", (cache() / "bundles/art/abc.bundle").string(),
            cache() / "bundles/art/abc.bundle"},
        {"symlink that points inside", (cache() / "link_in/ui.bundle").string(),
            package() / "content/LinuxPlayer/ui.bundle"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Confine(c.path), c.expected);
    }
}

TEST_F(ContentPathsTest, PathsThatEscapeAreRefused)
{
    struct Case {
        const char* name;
        std::string path;
    };
    // From package/content, two steps up already reach the folder that holds outside. The
    // package_evil case would pass a plain text comparison with the package path, so whole path
    // components have to be compared. The length 29 is 21 characters, the NUL and 7 more; without
    // it the string would end at the NUL and become a valid path.
    const Case cases[] = {
        {"dot-dot out of the package", "../../outside/secret.txt"},
        {"dot-dot after a real folder", "LinuxPlayer/../../../outside/secret.txt"},
        {"backslash dot-dot", "..\\..\\outside\\secret.txt"},
        {"absolute elsewhere", (dir_ / "outside/secret.txt").string()},
        {"system file", "/etc/passwd"},
        {"symlink out of the package", "link_out/secret.txt"},
        {"the root folder itself", package().string()},
        {"sibling with a common prefix", (dir_ / "package_evil/x.bundle").string()},
        {"empty", ""},
        {"embedded NUL", std::string("LinuxPlayer/ui.bundle\0../../x", 29)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            Confine(c.path);
            ADD_FAILURE() << "accepted " << c.path;
        } catch (const PathConfinementError& error) {
            // Other exception types are not caught here and fail the test.
            EXPECT_NE(std::string(error.what()).find("Refused content path"), std::string::npos) << error.what();
        }
    }
}

TEST(ContentPathsExpandTest, TokensAreReplacedEverywhere)
{
    // Expansion is plain text replacement: the slash before the second token stays and gives a
    // double slash. An unknown token, as in the last line, is left as it is.
    EXPECT_EQ(ContentPaths::ExpandTokens("{RuntimePath}/L/{RuntimePath}", "/r", "/p"), "/r/L//r");
    EXPECT_EQ(ContentPaths::ExpandTokens("{PersistentDataPath}/content/c.hash", "/r", "/p"), "/p/content/c.hash");
    EXPECT_EQ(ContentPaths::ExpandTokens("http://x/{Other}", "/r", "/p"), "http://x/{Other}");
}

TEST(ContentPathsExpandTest, RemoteUrlsAreHttpAndHttpsInAnyCase)
{
    const std::pair<const char*, bool> cases[] = {
        {"http://a", true},
        {"HTTPS://a", true},
        {"https:cdn/x", true}, // the scheme alone decides, as for the patch flow's remote list
        {"Http:", true},
        {"file:///a", false},
        {"/srv/http://a", false},
        {"httpx://a", false},
        {"", false},
    };
    for (const auto& [id, remote] : cases) {
        SCOPED_TRACE(id);
        EXPECT_EQ(IsRemoteUrl(id), remote);
    }
}

} // namespace
} // namespace engine::content
