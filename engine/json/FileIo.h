#pragma once

// Whole-file reads and crash-safe whole-file writes, shared by everything that keeps its state in
// files (save files, preferences, version records, catalogs).

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace engine::json {

// The message names the file and the operation that failed; Code() is the system's reason.
class FileError : public std::runtime_error {
public:
    FileError(const std::filesystem::path& path, std::string_view operation, std::error_code code);

    const std::filesystem::path& Path() const noexcept { return _path; }
    std::error_code Code() const noexcept { return _code; }

private:
    std::filesystem::path _path;
    std::error_code _code;
};

// The bytes of the file, unchanged (binary safe).
std::string ReadFile(const std::filesystem::path& path);

// Replaces `path` with `bytes` so that, whatever happens (a full disk, a crash, a power cut), the
// file holds either the old bytes or all of the new ones, never a mix: the bytes go to a new
// temporary file in the same folder, are flushed to the disk, and the temporary file is renamed
// over the target. An existing target keeps its permission bits. The folder must exist. On failure
// the temporary file is removed, the target is left as it was, and FileError is raised.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// Whether `candidate` is `root` or lies below it, compared component by component (so "/a/bc" is
// not inside "/a/b"). Both are taken as they are: callers that confine paths resolve them first.
// A trailing separator on `root` does not matter.
bool IsPathInside(const std::filesystem::path& candidate, const std::filesystem::path& root);

} // namespace engine::json
