#pragma once
// The JSON form shared by string and asset tables: {"tableCollectionName": "UI",
// "localeIdentifier": "en", "entries": {"KEY": "text or address"}}.
#include <functional>
#include <string>

#include "engine/json/Json.h"

namespace engine::localization::detail {

// Reads the three fields present in `in` (others keep their values); `add` receives each entry.
// Throws JsonError naming the key for an entry that is not a string.
void ReadTableJson(const engine::json::Json& in, std::string& collection, std::string& locale,
    const std::function<void()>& clearEntries, const std::function<void(std::string, std::string)>& add);
engine::json::Json WriteTableJson(const std::string& collection, const std::string& locale, engine::json::Json entries);

} // namespace engine::localization::detail
