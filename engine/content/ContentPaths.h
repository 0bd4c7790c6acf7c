#pragma once
// Where content lives on disk and how paths that come from content are kept there.
//
// The package's content is under RuntimePath() (streaming assets + "/content"); downloaded
// and cached content is under CacheFolder() (persistent data + "/content"). Internal ids and
// bundle names come from catalogs, which can come from a server: before anything is read or
// written, such a path is resolved (symlinks included) and must land inside one of the roots
// it belongs to, or it is refused with a PathConfinementError.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine::content {

class ContentPaths {
public:
    // Placeholders that catalogs and settings.json write into internal ids; expanded when the
    // file is loaded, so one built package works wherever the application is installed.
    static constexpr std::string_view kRuntimePathToken = "{RuntimePath}";
    static constexpr std::string_view kPersistentDataPathToken = "{PersistentDataPath}";
    static constexpr std::string_view kRuntimeFolderName = "content";
    static constexpr std::string_view kCacheFolderName = "content";

    // Application::StreamingAssetsPath() + "/content", '/' separators.
    static std::string RuntimePath();
    // Application::PersistentDataPath() + "/content", '/' separators.
    static std::string CacheFolder();

    // Replaces both tokens with the current engine's folders.
    static std::string ExpandTokens(std::string_view id);
    static std::string ExpandTokens(
        std::string_view id, std::string_view runtimePath, std::string_view persistentDataPath);

    // Resolves `path` (relative ones against `base`; '\' counts as a separator) and returns
    // the resolved path when it lies inside one of `roots`; throws PathConfinementError
    // otherwise. Symlinks are followed as far as the path exists, so a link that points out of
    // a root is refused.
    static std::filesystem::path Confine(
        std::string_view path, const std::filesystem::path& base, const std::vector<std::filesystem::path>& roots);
    // Confine to the package (streaming assets) and the content cache, relative to RuntimePath().
    static std::filesystem::path ConfineToContentRoots(std::string_view path);
};

// The one rule for what counts as remote: an id whose scheme is "http:" or "https:", compared
// ignoring case ("HTTPS:cdn/x" is remote; a file path never is, whatever it contains). The
// patch flow's list of remote bundles and the providers' choice between a file read and a
// download both use it, so a bundle counted as remote is never loaded as a file.
bool IsRemoteUrl(std::string_view id);

} // namespace engine::content
