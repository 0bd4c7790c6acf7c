/*
 * Loads, compares, displays and saves the content version record. Reading falls back in steps: the
 * saved file is parsed and its version number checked, and when it is absent or broken the
 * packaged record is used. CreateFromJson serves both sources and reports bad text as null, which
 * its callers handle in their own way. Comparisons go through version(), which parses the joined
 * version text once and then reuses the result.
 */
#include "ScriptsGameCore/Common/GameVersion.h"

#include <filesystem>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/json/FileIo.h"
#include "engine/sdk/PackagedFiles.h"

namespace GameCore {
namespace {

constexpr std::string_view kFileName = "game_version.json";

} // namespace

std::string GameVersion::fullVersion() const { return bundleVersion + "." + patchVersion; }

// With patchUrl "P", platform "A" and bundleVersion "1.2" the result is
// "P/A/1.2/game_version.json"; a patchUrl that ends in a slash would give a double one.
std::string GameVersion::versionUrl() const
{
    return patchUrl + "/" + platform + "/" + bundleVersion + "/" + std::string(kFileName);
}

const VersionNumber& GameVersion::version() const
{
    if (!_version) {
        _version = VersionNumber::Parse(fullVersion());
    }
    return *_version;
}

int GameVersion::CompareTo(const GameVersion& other) const { return version().CompareTo(other.version()); }

int GameVersion::CompareTo(const std::shared_ptr<GameVersion>& other) const
{
    if (!other) {
        throw engine::NullReferenceError("GameVersion: compared with a null record");
    }
    return CompareTo(*other);
}

bool GameVersion::Equals(const GameVersion& other) const
{
    // A record equals itself without being parsed, so a malformed version raises nothing on this
    // path.
    if (this == &other) {
        return true;
    }
    return version() == other.version();
}

bool GameVersion::Equals(const std::shared_ptr<GameVersion>& other) const
{
    if (!other) {
        throw engine::NullReferenceError("GameVersion: compared with a null record");
    }
    return Equals(*other);
}

std::shared_ptr<GameVersion> GameVersion::CreateFromJson(std::string_view json)
{
    if (json.empty()) {
        engine::Log::Error("GameVersion: CreateFromJson failed, json is null or empty");
        return nullptr;
    }
    try {
        return std::make_shared<GameVersion>(engine::json::FromJson<GameVersion>(json));
    } catch (const std::exception& error) {
        engine::Log::Error(std::string("GameVersion: CreateFromJson failed, error: ") + error.what());
        return nullptr;
    }
}

std::shared_ptr<GameVersion> GameVersion::GetBuiltInVersion()
{
    return CreateFromJson(engine::sdk::PackagedFiles::ReadAllText(kFileName));
}

std::shared_ptr<GameVersion> GameVersion::GetPatchedGameVerion()
{
    const std::filesystem::path path = savedGameVersionPath();
    if (!std::filesystem::exists(path)) {
        return nullptr;
    }
    // Read outside the try block, so a read error leaves the file in place instead of deleting it
    // as broken.
    const std::string text = engine::json::ReadFile(path);
    try {
        std::shared_ptr<GameVersion> record = CreateFromJson(text);
        // CreateFromJson turns its own parse errors into null; raising here brings that case to
        // the same clean-up as a malformed version.
        if (!record) {
            throw GameVersionFileError("GameVersion: the cached game version file holds no record");
        }
        // Called for its check alone: a malformed version raises here and not later in some
        // comparison. The parsed number stays in the record.
        record->version();
        return record;
    } catch (const std::exception& error) {
        engine::Log::Exception(error);
        engine::Log::Error("The cached game version file may be broken");
        // With the file gone, the next call returns null at the existence check instead of failing
        // on the same text again.
        std::filesystem::remove(path);
        return nullptr;
    }
}

std::shared_ptr<GameVersion> GameVersion::GetLatestGameVersion()
{
    std::shared_ptr<GameVersion> patched = GetPatchedGameVerion();
    if (patched) {
        return patched;
    }
    return GetBuiltInVersion();
}

std::string GameVersion::GetDisplayVersionStr(const std::shared_ptr<GameVersion>& gameVersion)
{
    std::shared_ptr<GameVersion> record = gameVersion ? gameVersion : GetLatestGameVersion();
    if (!record) {
        throw engine::NullReferenceError("GameVersion: no version record to display");
    }
    std::string text = record->fullVersion();
    const std::string url = record->versionUrl();
    // The slashes make the match a whole path segment, so "/Development2/" would not count.
    if (url.find("/Development/") != std::string::npos) {
        return text + "-dev";
    }
    if (url.find("/QA/") != std::string::npos) {
        return text + "-qa";
    }
    return text;
}

void GameVersion::SaveGameVersion(const GameVersion& gameVer)
{
    engine::json::WriteFileAtomically(savedGameVersionPath(), engine::json::ToJson(gameVer, /*pretty=*/true));
}

std::string GameVersion::savedGameVersionPath()
{
    return engine::Application::PersistentDataPath() + "/" + std::string(kFileName);
}

} // namespace GameCore
