#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine::sdk {

// Every failure of the packaged-file reader; the message names the path it was asked for.
class PackagedFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A read before Initialize, or Initialize with no package folder on disk.
class PackagedFilesNotInitializedError : public PackagedFileError {
public:
    using PackagedFileError::PackagedFileError;
};

// The path stays inside the package but nothing readable lies there.
class PackagedFileNotFoundError : public PackagedFileError {
public:
    using PackagedFileError::PackagedFileError;
};

// The path is absolute, climbs out with "..", or resolves (through a symbolic link) to a
// place outside the package.
class PackagedPathOutsideError : public PackagedFileError {
public:
    using PackagedFileError::PackagedFileError;
};

// Reads files shipped inside the application package by a path relative to its
// streaming-assets folder (Application::StreamingAssetsPath()).
//
// The start-up initialises it before anything reads from the package, and a read before that
// fails loudly rather than guessing a folder. Paths come from content (settings files, bundle
// lists), so each one is confined to the package: nothing outside it can be read through here.
// Main thread only, like the start-up that uses it.
class PackagedFiles {
public:
    PackagedFiles() = delete;

    // Takes the package folder from the running application. Raises
    // PackagedFilesNotInitializedError when that folder does not exist. Calling it again picks
    // up the current folder.
    static void Initialize();
    static bool IsInitialized();

    // `relativePath` uses '/' separators, e.g. "aa/settings.json". Raise
    // PackagedFilesNotInitializedError, PackagedPathOutsideError or PackagedFileNotFoundError.
    static std::string ReadAllText(std::string_view relativePath);
    static std::vector<std::uint8_t> ReadAllBytes(std::string_view relativePath);

private:
    static std::filesystem::path Resolve(std::string_view relativePath);
    static std::string ReadFile(std::string_view relativePath);
};

} // namespace engine::sdk
