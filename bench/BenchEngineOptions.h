#pragma once
// Engine options for a benchmark: every folder the engine writes to lies under a scratch folder of
// the benchmark's own in the system's temporary folder, and the log is not echoed.
#include <filesystem>
#include <string_view>

#include "engine/core/Engine.h"

namespace gcbench {

inline engine::EngineOptions BenchEngineOptions(std::string_view name)
{
    const auto root = std::filesystem::temp_directory_path() / name;
    engine::EngineOptions options;
    options.persistentDataPath = root / "persistent";
    options.streamingAssetsPath = root / "streaming";
    options.dataPath = root / "data";
    options.echoLog = false;
    return options;
}

} // namespace gcbench
