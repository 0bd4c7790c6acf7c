#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine::savefile {

// Any failure of a save-file operation: a path outside the base directory, a file that cannot be
// read, decrypted, decompressed or parsed, a value of the wrong type, a failed write. The message
// names the file and what failed (never the password). The file on disk is as it was before.
class SaveFileError : public std::runtime_error {
public:
    explicit SaveFileError(const std::string& message) : std::runtime_error(message) { }
    SaveFileError(const std::filesystem::path& file, std::string_view what)
        : std::runtime_error("save file \"" + file.string() + "\": " + std::string(what))
    {
    }
};

// Load without a default value of a file that does not exist.
class FileNotFoundError : public SaveFileError {
public:
    using SaveFileError::SaveFileError;
};

// Load without a default value of a key that the (readable) file does not hold.
class KeyNotFoundError : public SaveFileError {
public:
    using SaveFileError::SaveFileError;
};

} // namespace engine::savefile
