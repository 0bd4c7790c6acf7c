/*
 * Builds the two content folders, expands their tokens in ids, and decides whether a path that
 * came from content may be used. Expansion is plain text replacement and checks nothing; the guard
 * is Confine, which resolves the path first and then compares it with the resolved roots. Callers
 * should go on with the path Confine returns, since that is the one it compared.
 */
#include "engine/content/ContentPaths.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "engine/content/ContentError.h"
#include "engine/core/Application.h"
#include "engine/json/FileIo.h"

namespace engine::content {

namespace fs = std::filesystem;

namespace {

std::string JoinFolder(std::string root, std::string_view folder)
{
    std::replace(root.begin(), root.end(), '\\', '/');
    // Trailing separators go first so that exactly one is added: "C:\Game\" gives
    // "C:/Game/content".
    while (!root.empty() && root.back() == '/') {
        root.pop_back();
    }
    root += '/';
    root += folder;
    return root;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to)
{
    std::size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        // Continues behind the inserted text, so a replacement that itself contains the token is
        // not expanded again and the loop ends.
        pos += to.size();
    }
}

} // namespace

std::string ContentPaths::RuntimePath() { return JoinFolder(Application::StreamingAssetsPath(), kRuntimeFolderName); }

std::string ContentPaths::CacheFolder() { return JoinFolder(Application::PersistentDataPath(), kCacheFolderName); }

std::string ContentPaths::ExpandTokens(std::string_view id)
{
    // Ids without a brace hold no token and skip the lookup of both folders.
    if (id.find('{') == std::string_view::npos) {
        return std::string(id);
    }
    return ExpandTokens(id, RuntimePath(), Application::PersistentDataPath());
}

std::string ContentPaths::ExpandTokens(
    std::string_view id, std::string_view runtimePath, std::string_view persistentDataPath)
{
    std::string out(id);
    if (out.find('{') == std::string::npos) {
        return out;
    }
    ReplaceAll(out, kRuntimePathToken, runtimePath);
    ReplaceAll(out, kPersistentDataPathToken, persistentDataPath);
    return out;
}

fs::path ContentPaths::Confine(std::string_view path, const fs::path& base, const std::vector<fs::path>& roots)
{
    if (path.empty()) {
        throw PathConfinementError("Refused content path: the path is empty");
    }
    // System calls end a path at the first NUL, so the file opened could differ from the path
    // compared here.
    if (path.find('\0') != std::string_view::npos) {
        throw PathConfinementError("Refused content path with a NUL character");
    }
    std::string text(path);
    // Where '\' is an ordinary file name character, "..\x" would pass as one name; as a separator
    // its ".." takes effect.
    std::replace(text.begin(), text.end(), '\\', '/');
    fs::path candidate(text);
    if (candidate.is_relative()) {
        candidate = base / candidate;
    }
    candidate = candidate.lexically_normal();
    std::error_code ec;
    // Links are resolved in the part that exists and the rest is appended, so the path of a file
    // not yet written can be checked too.
    fs::path resolved = fs::weakly_canonical(candidate, ec);
    if (ec) {
        throw PathConfinementError("Refused content path \"" + std::string(path) + "\": " + ec.message());
    }
    for (const auto& root : roots) {
        if (root.empty()) {
            continue;
        }
        std::error_code rootError;
        // The root is resolved like the candidate; otherwise a root reached through a link would
        // never match paths below it.
        fs::path normalRoot = fs::weakly_canonical(root, rootError);
        if (rootError) {
            normalRoot = root.lexically_normal();
        }
        // A path equal to the root gets the same answer from both tests, so the root itself is
        // refused and only paths below it pass.
        if (engine::json::IsPathInside(resolved, normalRoot) && !engine::json::IsPathInside(normalRoot, resolved)) {
            return resolved;
        }
    }
    std::string allowed;
    for (const auto& root : roots) {
        allowed += allowed.empty() ? "" : ", ";
        allowed += root.generic_string();
    }
    throw PathConfinementError("Refused content path \"" + std::string(path) + "\": it resolves to \""
        + resolved.generic_string() + "\", outside the content folders (" + allowed + ")");
}

fs::path ContentPaths::ConfineToContentRoots(std::string_view path)
{
    // The base is narrower than the first root: "../x.json" leaves RuntimePath() but still lands
    // in the streaming assets, so it is accepted. On the persistent side only the cache folder is
    // open.
    return Confine(
        path, fs::path(RuntimePath()), {fs::path(Application::StreamingAssetsPath()), fs::path(CacheFolder())});
}

bool IsRemoteUrl(std::string_view id)
{
    const auto startsWith = [&](std::string_view prefix) {
        if (id.size() < prefix.size()) {
            return false;
        }
        // Only the id is lowered, so prefixes must be given in lower case. The cast keeps bytes
        // above 127 from reaching tolower as negative values, which is undefined.
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(id[i])) != prefix[i]) {
                return false;
            }
        }
        return true;
    };
    return startsWith("http:") || startsWith("https:");
}

} // namespace engine::content
