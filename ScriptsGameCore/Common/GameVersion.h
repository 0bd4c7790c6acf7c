#pragma once

#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "ScriptsGameCore/Common/Announcement.h"
#include "ScriptsGameCore/Common/VersionNumber.h"
#include "engine/core/Errors.h"
#include "engine/json/Json.h"

namespace GameCore {

// A saved record file that parses to no record at all. GetPatchedGameVerion raises and catches
// it itself, so the exception entry it logs says what was wrong with the file.
class GameVersionFileError : public engine::TracedError {
public:
    using engine::TracedError::TracedError;
};

// The version record of the installed game content ("game_version.json"): which application
// (bundle) and content patch versions are installed, where the content server keeps them,
// whether the server demands an application update, and the announcements to show.
//
// The same record exists in three places: built into the package, saved by the start-up patch
// flow after a successful patch ("patched"), and on the content server. Records are compared
// by their version number, `bundleVersion` + "." + `patchVersion`.
//
// The JSON format is the first seven members under their own names, in this order; a key a
// document lacks leaves the member at its default, a value of the wrong type is an error.
class GameVersion {
public:
    std::string bundleVersion;
    std::string patchVersion;
    std::string platform;
    std::string patchUrl;
    bool forceUpdate = false;
    // 0 or less: no announcement set.
    int announcementVersion = 0;
    std::vector<Announcement> announcement;

    // bundleVersion + "." + patchVersion.
    std::string fullVersion() const;
    // Where the content server holds the newest record for this application version:
    // patchUrl + "/" + platform + "/" + bundleVersion + "/game_version.json".
    std::string versionUrl() const;
    // fullVersion() parsed on first use and kept for the life of the record (later edits of
    // the two version fields do not change it). Raises VersionParseError; a failed parse is
    // not kept, so the next call raises again.
    const VersionNumber& version() const;

    // The comparison of the two version numbers. Raises VersionParseError for a malformed
    // version on either side; the pointer forms raise engine::NullReferenceError for a null.
    int CompareTo(const GameVersion& other) const;
    int CompareTo(const std::shared_ptr<GameVersion>& other) const;
    // True for the same object, else whether the version numbers are equal (1.2 != 1.2.0).
    bool Equals(const GameVersion& other) const;
    bool Equals(const std::shared_ptr<GameVersion>& other) const;

    // Null, with an error logged, when `json` is empty or is not a record.
    static std::shared_ptr<GameVersion> CreateFromJson(std::string_view json);
    // For a text that may be none (a web reply that brought nothing); none counts as empty.
    template<class Text>
    requires std::same_as<std::remove_cvref_t<Text>, std::optional<std::string>>
    static std::shared_ptr<GameVersion> CreateFromJson(Text&& json)
    {
        return CreateFromJson(json ? std::string_view(*json) : std::string_view());
    }

    // The record packaged in the application as "game_version.json" (or null when it does not
    // parse). The packaged-file reader's errors (not initialised, file missing) propagate.
    static std::shared_ptr<GameVersion> GetBuiltInVersion();

    // The record the patch flow saved, or null when none is saved. A saved file that is not a
    // valid record (no record, or a malformed version) is logged as an exception and as the
    // error "The cached game version file may be broken", deleted, and null is returned, so the
    // callers fall back to the built-in record. A read error of an existing file propagates.
    static std::shared_ptr<GameVersion> GetPatchedGameVerion();

    // The patched record, else the built-in one.
    static std::shared_ptr<GameVersion> GetLatestGameVersion();

    // fullVersion() of `gameVersion`, or of the latest record when it is null, followed by
    // "-dev" when versionUrl() contains "/Development/", else by "-qa" when it contains "/QA/".
    // Raises engine::NullReferenceError when there is no record at all.
    static std::string GetDisplayVersionStr(const std::shared_ptr<GameVersion>& gameVersion);

    // Writes the record pretty-printed to savedGameVersionPath(), replacing any earlier file
    // through a temporary file and a rename, so a crash never leaves a half-written record.
    static void SaveGameVersion(const GameVersion& gameVer);

    // The persistent-data path + "/game_version.json".
    static std::string savedGameVersionPath();

    friend bool operator>(const GameVersion& left, const GameVersion& right) { return left.CompareTo(right) > 0; }
    friend bool operator<(const GameVersion& left, const GameVersion& right) { return left.CompareTo(right) < 0; }

private:
    mutable std::optional<VersionNumber> _version;
};

GC_JSON_FIELDS(
    GameVersion, bundleVersion, patchVersion, platform, patchUrl, forceUpdate, announcementVersion, announcement)

} // namespace GameCore
