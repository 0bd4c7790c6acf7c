#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace GameCore {

// The one-time set-up of the save-file library's default settings: where save files live,
// and how they are encrypted and compressed, per platform.
//
//   editor                   "../saves" beside the application data folder; plain files
//   Windows or macOS player  "saves" in the persistent-data folder; AES with the desktop save
//                            password (deployment setting "desktop_save_password") and gzip
//   any other player         the persistent-data folder itself; plain files
//
// It runs first thing at start-up, before any save file is read or written, and only once per
// process: later calls change nothing, even when the platform or paths have changed since.
class SaveFileConfigs {
public:
    SaveFileConfigs() = delete;

    static constexpr std::string_view SAVE_FOLDER_NAME = "saves";
    // Kept for the downloaded gameplay; the framework does not read it.
    static constexpr std::string_view DEMO_EXTENSION = "_demo";

    // Sets the defaults, logs the chosen folders and creates the save folder with its missing
    // parents. A failure to create it propagates (and the set-up still counts as done). On a
    // Windows or macOS player a missing desktop save password raises ConfigError before
    // anything is changed.
    static void Init();

    // The path of a save file relative to the library's base directory: `fileName` itself while
    // the save folder is "" (before Init, and on phones), else the save folder joined with it.
    static std::string GetRelativePath(std::string_view fileName);

    // "" until Init runs.
    static const std::string& ParentFolder();
    // None until Init runs; then the absolute save folder.
    static const std::optional<std::string>& ParentFolderFullPath();

private:
    static std::string _parentFolder;
    static std::optional<std::string> _parentFolderFullPath;
    static bool _isInited;
};

} // namespace GameCore
