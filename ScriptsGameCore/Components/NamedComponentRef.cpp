/*
 * Searches a name for a piece of text by comparing upper-cased characters.
 */
#include "ScriptsGameCore/Components/NamedComponentRef.h"

#include <algorithm>
#include <cctype>

namespace GameCore {

bool NameContainsIgnoringCase(std::string_view name, std::string_view searchString)
{
    auto same = [](char a, char b) {
        return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
    };
    // An empty search string matches any name except an empty one.
    return std::search(name.begin(), name.end(), searchString.begin(), searchString.end(), same) != name.end();
}

} // namespace GameCore
