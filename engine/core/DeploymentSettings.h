#pragma once
// Deployment settings: hosts, keys and ids that differ per deployment, read once from a JSON object
// file (GC_SETTINGS_FILE, else config/deployment.json found beside or above the executable or the
// working directory). Any key can be overridden by the environment variable "GC_" + the key upper-
// cased (server_url -> GC_SERVER_URL). Values are never logged: they may be credentials.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class DeploymentSettings {
public:
    // The environment override, else the file's value (strings as they are, other JSON values in
    // their JSON text); nullopt when neither has the key (a JSON null counts as absent).
    static std::optional<std::string> Get(std::string_view key);
    static std::string GetOr(std::string_view key, std::string_view fallback);

    // Replaces the loaded values with those of `file`. False (with an error naming the file) when it
    // cannot be read or is not a JSON object; the previous values stay then.
    static bool Load(const std::filesystem::path& file);
    // The file the values came from; empty when none was found.
    static std::filesystem::path SourceFile();
    static std::vector<std::string> Keys();
    static std::string EnvironmentName(std::string_view key);
};

} // namespace engine
