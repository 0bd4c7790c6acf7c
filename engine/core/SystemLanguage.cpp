/*
 * Turns a culture name into a SystemLanguage and a SystemLanguage into its printable name. The
 * culture name is cut into lower-case parts: the first selects the language, and the later ones
 * matter just for Chinese, where a script or region tells simplified from traditional. Neither
 * function keeps state or reports an error; what isn't recognised comes back as Unknown.
 */
#include "engine/core/SystemLanguage.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace engine {

const char* SystemLanguageName(SystemLanguage language)
{
    switch (language) {
    case SystemLanguage::Unknown:
        return "Unknown";
    case SystemLanguage::English:
        return "English";
    case SystemLanguage::Chinese:
        return "Chinese";
    case SystemLanguage::ChineseSimplified:
        return "ChineseSimplified";
    case SystemLanguage::ChineseTraditional:
        return "ChineseTraditional";
    case SystemLanguage::French:
        return "French";
    case SystemLanguage::German:
        return "German";
    case SystemLanguage::Italian:
        return "Italian";
    case SystemLanguage::Japanese:
        return "Japanese";
    case SystemLanguage::Korean:
        return "Korean";
    case SystemLanguage::Portuguese:
        return "Portuguese";
    case SystemLanguage::Russian:
        return "Russian";
    case SystemLanguage::Spanish:
        return "Spanish";
    case SystemLanguage::Thai:
        return "Thai";
    case SystemLanguage::Vietnamese:
        return "Vietnamese";
    case SystemLanguage::Indonesian:
        return "Indonesian";
    }
    // Reached for a number cast to the enum that matches no enumerator.
    return "Unknown";
}

SystemLanguage SystemLanguageFromCulture(std::string_view cultureName)
{
    // Starts with one empty part, so parts.back() and parts.front() are valid even for an empty
    // name, which then ends as Unknown.
    std::vector<std::string> parts(1);
    for (char c : cultureName) {
        if (c == '-' || c == '_' || c == '.' || c == '@') {
            if (c == '.' || c == '@')
                break; // "zh_CN.UTF-8": the encoding is no part of the culture
            parts.emplace_back();
            continue;
        }
        // tolower is undefined for negative values other than EOF, which a plain char above 127
        // can be; hence the cast to unsigned char.
        parts.back() += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    const std::string& language = parts.front();
    if (language == "zh") {
        // The first telling part wins, reading left to right: "zh-Hant-CN" gives the parts zh,
        // hant, cn and is traditional, because hant is met before cn. Other parts are skipped.
        for (std::size_t i = 1; i < parts.size(); ++i) {
            const std::string& p = parts[i];
            if (p == "hans" || p == "cn" || p == "sg")
                return SystemLanguage::ChineseSimplified;
            if (p == "hant" || p == "tw" || p == "hk" || p == "mo")
                return SystemLanguage::ChineseTraditional;
        }
        return SystemLanguage::Chinese;
    }
    // Regions play no role here: "en-US" and "en-GB" both match on "en". The match is exact, so a
    // three-letter code such as "eng" is Unknown.
    static const std::pair<const char*, SystemLanguage> kLanguages[]
        = {{"en", SystemLanguage::English}, {"fr", SystemLanguage::French}, {"de", SystemLanguage::German},
            {"it", SystemLanguage::Italian}, {"ja", SystemLanguage::Japanese}, {"ko", SystemLanguage::Korean},
            {"pt", SystemLanguage::Portuguese}, {"ru", SystemLanguage::Russian}, {"es", SystemLanguage::Spanish},
            {"th", SystemLanguage::Thai}, {"vi", SystemLanguage::Vietnamese}, {"id", SystemLanguage::Indonesian}};
    auto it = std::find_if(
        std::begin(kLanguages), std::end(kLanguages), [&](const auto& entry) { return language == entry.first; });
    return it == std::end(kLanguages) ? SystemLanguage::Unknown : it->second;
}

} // namespace engine
