#pragma once
// The language of the device, as the engine reports it to the game: a language, with Chinese
// told apart by script (simplified or traditional) where the device's culture says which.
#include <string_view>

namespace engine {

enum class SystemLanguage {
    Unknown,
    English,
    Chinese,
    ChineseSimplified,
    ChineseTraditional,
    French,
    German,
    Italian,
    Japanese,
    Korean,
    Portuguese,
    Russian,
    Spanish,
    Thai,
    Vietnamese,
    Indonesian
};

const char* SystemLanguageName(SystemLanguage language);

// The language of a culture name ("zh-CN", "zh_TW", "zh-Hant-HK", "en-US", "fr"): "zh" with the
// Hans script or a mainland or Singapore region is simplified, with Hant or a Taiwan, Hong Kong or
// Macau region traditional, and plain "zh" is Chinese; an empty or unknown language is Unknown.
SystemLanguage SystemLanguageFromCulture(std::string_view cultureName);

} // namespace engine
