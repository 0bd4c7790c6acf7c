#pragma once
// The text that stands for a filed object in the tree's messages: its name when it has one (scene
// components do), else its address.
#include <string>
#include <type_traits>

namespace GameCore {

std::string QuadtreeAddressText(const void* object);

template<class T> std::string QuadtreeObjectText(const T& object)
{
    if constexpr (requires { object.GetName(); })
        return std::string(object.GetName());
    else
        return QuadtreeAddressText(&object);
}

} // namespace GameCore
