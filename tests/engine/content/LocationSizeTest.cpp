/*
 * Tables of locations, id transforms and cache answers check how many bytes a bundle still has to
 * fetch, without an engine, a server or any files.
 */
#include <gtest/gtest.h>

#include "engine/content/AssetBundleRequestOptions.h"
#include "engine/content/ResourceLocation.h"

namespace engine::content {
namespace {

TEST(LocationSizeTest, BytesToDownloadCountOnlyRemoteBundlesMissingFromTheCache)
{
    const std::string hash(32, 'c');
    // Both locations share these options, including the size of 4096. Whether a case yields 4096
    // or 0 therefore depends on the id and the cache answer alone.
    auto options = std::make_shared<AssetBundleRequestOptions>("art", hash, 5u, 4096);
    const auto remote
        = MakeLocation("art.bundle", "https://cdn.test/art.bundle", "p", ResourceType::AssetBundle(), {}, options);
    const auto local
        = MakeLocation("ui.bundle", "/pkg/content/ui.bundle", "p", ResourceType::AssetBundle(), {}, options);

    // Makes a cache that holds "art" in one version. The empty version never equals the
    // 32-character hash, so it stands for an empty cache.
    const auto cachedAt = [](std::string version) {
        return [version](const std::string& name, const std::string& h) { return name == "art" && h == version; };
    };
    struct Case {
        const char* name;
        ResourceLocationPtr location;
        SizeQuery query;
        std::int64_t expected;
    };
    // The last two cases show that the transformed id decides: a remote bundle moved to a local
    // path costs 0, and a local one moved to a server costs 4096. The upper-case scheme has to
    // count as remote too.
    const Case cases[] = {
        {"remote, cache empty", remote, {nullptr, cachedAt("")}, 4096},
        {"remote, same version cached", remote, {nullptr, cachedAt(hash)}, 0},
        {"remote, other version cached", remote, {nullptr, cachedAt(std::string(32, 'd'))}, 4096},
        {"remote, no cache query", remote, {}, 4096},
        {"local file", local, {nullptr, cachedAt("")}, 0},
        {"remote moved into the package by the transform", remote,
            {[](const ResourceLocation&) { return std::string("/pkg/content/art.bundle"); }, cachedAt("")}, 0},
        {"local moved to the server by the transform", local,
            {[](const ResourceLocation&) { return std::string("HTTP://cdn.test/ui.bundle"); }, cachedAt("")}, 4096},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto* size = c.location->SizeData();
        ASSERT_NE(size, nullptr);
        EXPECT_EQ(size->ComputeSize(*c.location, c.query), c.expected);
    }
}

TEST(LocationSizeTest, LocationWithoutDataHasNoSizeData)
{
    const auto location = MakeLocation("a", "", "p", ResourceType::TextAsset());
    EXPECT_EQ(location->SizeData(), nullptr);
    // The internal id was given as empty, and the location then answers with its primary key.
    EXPECT_EQ(location->InternalId(), "a");
}

} // namespace
} // namespace engine::content
