/*
 * Reads files from the streaming assets folder by relative path. Initialisation must succeed
 * first, as it fixes the canonical root against which each path is checked. Both read calls go
 * through the same path resolution, which tests the path as text, then resolves it on disk and
 * tests the result again. Failures are reported as this reader's own exceptions.
 */
#include "engine/sdk/PackagedFiles.h"

#include <system_error>

#include "engine/core/Application.h"
#include "engine/json/FileIo.h"

namespace engine::sdk {
namespace fs = std::filesystem;

namespace {

struct ReaderState {
    bool initialized = false;
    // Canonical, so a resolved file can be checked against it element by element.
    fs::path root;
};

// One state for the whole process, created on first use. It has no lock of its own.
ReaderState& State()
{
    static ReaderState state;
    return state;
}

std::string Quoted(std::string_view text)
{
    std::string out = "\"";
    out += text;
    out += '"';
    return out;
}

} // namespace

void PackagedFiles::Initialize()
{
    ReaderState& state = State();
    // Cleared before anything can throw, so a failed second initialisation leaves the reader
    // uninitialised instead of on the old folder.
    state = ReaderState {};
    const std::string folder = engine::Application::StreamingAssetsPath();
    std::error_code error;
    fs::path root = fs::canonical(fs::path(folder), error);
    if (error || !fs::is_directory(root)) {
        throw PackagedFilesNotInitializedError(
            "Packaged files: the package folder " + Quoted(folder) + " does not exist");
    }
    state.root = std::move(root);
    state.initialized = true;
}

bool PackagedFiles::IsInitialized() { return State().initialized; }

std::string PackagedFiles::ReadAllText(std::string_view relativePath) { return ReadFile(relativePath); }

std::vector<std::uint8_t> PackagedFiles::ReadAllBytes(std::string_view relativePath)
{
    const std::string content = ReadFile(relativePath);
    // Each char is converted to its unsigned value, so a byte held as -1 becomes 255.
    return std::vector<std::uint8_t>(content.begin(), content.end());
}

fs::path PackagedFiles::Resolve(std::string_view relativePath)
{
    const ReaderState& state = State();
    if (!state.initialized) {
        throw PackagedFilesNotInitializedError(
            "Packaged files: " + Quoted(relativePath) + " was read before the reader was initialised");
    }
    if (relativePath.empty()) {
        throw PackagedFileNotFoundError("Packaged files: an empty path names no file");
    }
    const fs::path requested {std::string(relativePath)};
    // Both parts are tested because a Windows path can have one without the other: "C:a.txt" has
    // only a root name, "\a.txt" only a root directory. Joining either to the root could discard
    // the package folder.
    if (requested.has_root_name() || requested.has_root_directory()) {
        throw PackagedPathOutsideError(
            "Packaged files: " + Quoted(relativePath) + " is an absolute path; paths are relative to the package");
    }
    const fs::path normal = requested.lexically_normal();
    // Normalising leaves ".." at the front only when the path climbs out: "a/../b.txt" becomes
    // "b.txt" and passes, "a/../../b.txt" becomes "../b.txt" and is refused.
    if (!normal.empty() && *normal.begin() == "..") {
        throw PackagedPathOutsideError("Packaged files: " + Quoted(relativePath) + " leads outside the package");
    }
    const fs::path full = state.root / normal;
    std::error_code error;
    // Follows symbolic links and fails when the target does not exist.
    const fs::path resolved = fs::canonical(full, error);
    if (error) {
        throw PackagedFileNotFoundError(
            "Packaged files: " + Quoted(relativePath) + " not found in the package " + Quoted(state.root.string()));
    }
    // The text check cannot see links, so a link inside the package that points elsewhere is
    // caught here.
    if (!engine::json::IsPathInside(resolved, state.root)) {
        throw PackagedPathOutsideError(
            "Packaged files: " + Quoted(relativePath) + " resolves to a place outside the package");
    }
    // A folder also resolves without error, for example ".", which is the root itself.
    if (!fs::is_regular_file(resolved)) {
        throw PackagedFileNotFoundError(
            "Packaged files: " + Quoted(relativePath) + " is not a file in the package " + Quoted(state.root.string()));
    }
    return resolved;
}

std::string PackagedFiles::ReadFile(std::string_view relativePath)
{
    const fs::path path = Resolve(relativePath);
    try {
        return engine::json::ReadFile(path);
    } catch (const engine::json::FileError&) {
        // Translated so that callers handle only this reader's error types; the path in the
        // message is the one they asked for.
        throw PackagedFileError("Packaged files: " + Quoted(relativePath) + " could not be read in full");
    }
}

} // namespace engine::sdk
