#pragma once
// Engine options for tests: every folder the engine writes to lies under `root`, the log is not
// echoed, and real time advances with the ticks so nothing depends on the wall clock.
#include <filesystem>

#include "engine/core/Engine.h"

namespace gctest {

inline engine::EngineOptions TestEngineOptions(const std::filesystem::path& root)
{
    engine::EngineOptions options;
    options.persistentDataPath = root / "persistent";
    options.streamingAssetsPath = root / "streaming";
    options.dataPath = root / "data";
    options.echoLog = false;
    options.realtimeFromTicks = true;
    return options;
}

} // namespace gctest
