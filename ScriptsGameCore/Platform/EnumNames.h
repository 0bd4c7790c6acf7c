#pragma once
// The text of an enumeration value from its table of names, as enumerations print themselves: the
// name of a listed value, the decimal number of any other.
#include <array>
#include <cstddef>
#include <string>

namespace GameCore::detail {

template<class E, std::size_t N> std::string EnumName(const std::array<const char*, N>& names, E value)
{
    const auto index = static_cast<std::size_t>(value);
    if (index < N)
        return names[index];
    return std::to_string(static_cast<long long>(value));
}

} // namespace GameCore::detail
