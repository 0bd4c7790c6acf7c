#pragma once

#include <filesystem>
#include <string>

namespace engine::savefile {

// Where the key-value document lives. Only files so far; the enum leaves room for others.
enum class Location { File };

enum class EncryptionType { None, Aes };

enum class CompressionType { None, Gzip };

// How one save file is found and encoded. A Settings is a plain value: it is copied from the
// process-wide defaults when it is made, so changing Default() later does not touch settings that
// already exist (the configuration sets the defaults once at start-up, before any save file is
// used). The password is a secret: nothing in this library logs it or puts it in a message.
class Settings {
public:
    // A copy of Default() as it is now.
    Settings();
    // A copy of Default() as it is now, for the file `relativePath` (relative to the base directory).
    explicit Settings(std::string relativePath);

    // The process-wide defaults, mutable. Before anyone sets them: a file location, no base
    // directory (every operation then fails with a clear error), path "SaveFile.sav", no
    // encryption, no compression.
    static Settings& Default();

    Location location = Location::File;
    // Folder that every path is confined to.
    std::filesystem::path baseDirectory;
    // Relative to baseDirectory; may name sub-folders ("saves/Exceptions.sav") or climb out with ".."
    // ("../saves/Exceptions.sav").
    std::string path = "SaveFile.sav";
    EncryptionType encryptionType = EncryptionType::None;
    std::string encryptionPassword;
    CompressionType compressionType = CompressionType::None;

private:
    struct BuiltInTag { };
    explicit Settings(BuiltInTag) { }
};

} // namespace engine::savefile
