#pragma once
// Key-value player preferences of the running engine, kept in "playerprefs.json" in the
// persistent-data folder and written atomically (temp file + rename) by Save(). A file that cannot
// be read as preferences is renamed to "playerprefs.json.corrupt" (nothing is lost), a warning is
// logged and the preferences start empty. Each key holds one kind; reading another kind gives the
// default. Main thread only; needs a running engine.
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class PlayerPrefs {
public:
    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetInt(std::string_view key, int value);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static void SetFloat(std::string_view key, float value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // False (error logged) when the file cannot be written; the values stay in memory.
    static bool Save();
    static std::filesystem::path FilePath();
};

} // namespace engine

namespace engine {
class Engine;
}

namespace engine::detail {
// Saves the engine's preferences if they were loaded (Engine::Quit); no file is created otherwise.
void SavePlayerPrefsIfLoaded(Engine& engine);
} // namespace engine::detail
