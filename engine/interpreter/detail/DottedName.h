#pragma once
// Names that scripts see as chains of tables: identifiers (letters, digits and '_', not starting
// with a digit) joined by dots.
#include <cctype>
#include <cstddef>
#include <string_view>

namespace engine::interpreter::detail {

inline bool IsIdentifier(std::string_view text)
{
    if (text.empty() || std::isdigit(static_cast<unsigned char>(text.front())))
        return false;
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    return true;
}

// The number of identifiers in `name` ("Gameplay.GameInitializer" has two), or 0 when a part is
// empty or no identifier.
inline std::size_t DottedNameParts(std::string_view name)
{
    std::size_t parts = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = name.find('.', start);
        if (!IsIdentifier(name.substr(start, dot == std::string_view::npos ? dot : dot - start)))
            return 0;
        ++parts;
        if (dot == std::string_view::npos)
            return parts;
        start = dot + 1;
    }
}

} // namespace engine::interpreter::detail
