/*
 * Picks one save folder and one set of save-file options for the running platform and writes them
 * into the library's default settings. Init does all the work and fills the static folder fields;
 * the accessors and GetRelativePath just read what it left there. Because GetRelativePath joins
 * with the current folder value, a path built before Init lacks the folder that an editor or
 * desktop run sets later.
 */
#include "ScriptsGameCore/Common/SaveFileConfigs.h"

#include <filesystem>

#include "ScriptsGameCore/Common/ConfigError.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/savefile/Settings.h"

namespace GameCore {
namespace fs = std::filesystem;

std::string SaveFileConfigs::_parentFolder;
std::optional<std::string> SaveFileConfigs::_parentFolderFullPath;
bool SaveFileConfigs::_isInited = false;

namespace {

bool IsDesktopPlayer(engine::RuntimePlatform platform)
{
    return platform == engine::RuntimePlatform::WindowsPlayer || platform == engine::RuntimePlatform::OSXPlayer;
}

// The platform's path join, except that an empty part adds nothing (no trailing separator), so
// the phone folder is the persistent-data path exactly as the engine gives it.
std::string Join(std::string_view first, std::string_view second)
{
    if (second.empty()) {
        return std::string(first);
    }
    if (first.empty()) {
        return std::string(second);
    }
    // Joining adds a separator but does not normalise, so ".." parts stay in the text. An absolute
    // second part replaces the first one entirely.
    return (fs::path(first) / fs::path(second)).string();
}

} // namespace

void SaveFileConfigs::Init()
{
    if (_isInited) {
        return;
    }
    const bool isEditor = engine::Application::IsEditor();
    const bool isDesktopPlayer = !isEditor && IsDesktopPlayer(engine::Application::Platform());
    // Looked up before anything changes, so a deployment without the password fails cleanly.
    std::string desktopPassword;
    if (isDesktopPlayer) {
        desktopPassword = RequireSetting("desktop_save_password");
    }
    // Set after the password lookup, so a throw there leaves the flag false and a later Init can
    // try again.
    _isInited = true;

    // Taken by reference: the assignments below change the library's shared defaults, not a copy.
    engine::savefile::Settings& settings = engine::savefile::Settings::Default();
    settings.location = engine::savefile::Location::File;
    if (isEditor) {
        const std::string dataPath = engine::Application::DataPath();
        // Relative to the data path, so a data path of "/game/Assets" gives the full path
        // "/game/Assets/../saves", which resolves to "/game/saves".
        _parentFolder = Join("..", SAVE_FOLDER_NAME);
        settings.baseDirectory = dataPath;
        _parentFolderFullPath = Join(dataPath, _parentFolder);
        settings.encryptionType = engine::savefile::EncryptionType::None;
        settings.encryptionPassword.clear();
        settings.compressionType = engine::savefile::CompressionType::None;
    } else {
        const std::string persistentPath = engine::Application::PersistentDataPath();
        if (isDesktopPlayer) {
            _parentFolder = std::string(SAVE_FOLDER_NAME);
            settings.encryptionType = engine::savefile::EncryptionType::Aes;
            settings.encryptionPassword = std::move(desktopPassword);
            settings.compressionType = engine::savefile::CompressionType::Gzip;
        } else {
            // An empty folder makes the Join below return the persistent path unchanged, and
            // GetRelativePath return bare file names.
            _parentFolder.clear();
            settings.encryptionType = engine::savefile::EncryptionType::None;
            settings.encryptionPassword.clear();
            settings.compressionType = engine::savefile::CompressionType::None;
        }
        settings.baseDirectory = persistentPath;
        _parentFolderFullPath = Join(persistentPath, _parentFolder);
    }

    // Both branches above have filled the optional by now, so it can be dereferenced here and
    // below.
    engine::Log::Info(
        "SaveFileConfigs.Init, parentFolder=" + _parentFolder + ", parentFolderFullPath=" + *_parentFolderFullPath);
    if (!fs::exists(*_parentFolderFullPath)) {
        fs::create_directories(*_parentFolderFullPath);
    }
}

std::string SaveFileConfigs::GetRelativePath(std::string_view fileName) { return Join(_parentFolder, fileName); }

const std::string& SaveFileConfigs::ParentFolder() { return _parentFolder; }

const std::optional<std::string>& SaveFileConfigs::ParentFolderFullPath() { return _parentFolderFullPath; }

} // namespace GameCore
