/*
 * Filters preset rows by looking for the lower-cased search text inside the lower-cased name;
 * empty text matches every row.
 */
#include "ScriptsGameCore/UI/UIConfig.h"

#include <algorithm>
#include <cctype>

namespace GameCore {

bool UIConfig::IsMatch(std::string_view searchString) const
{
    // Takes unsigned char because std::tolower is undefined for negative char values.
    auto lower = [](unsigned char c) { return static_cast<char>(std::tolower(c)); };
    std::string haystack(name.size(), '\0');
    std::transform(name.begin(), name.end(), haystack.begin(), lower);
    std::string needle(searchString.size(), '\0');
    std::transform(searchString.begin(), searchString.end(), needle.begin(), lower);
    return haystack.find(needle) != std::string::npos;
}

} // namespace GameCore
