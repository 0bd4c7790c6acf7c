#pragma once
// The text that stands for a filed object in the tree's messages: its scene object's name for a
// component, its own name when it has one, else its address.
#include <string>
#include <type_traits>

namespace GameCore {

std::string QuadtreeAddressText(const void* object);

template<class T> std::string QuadtreeObjectText(const T& object)
{
    if constexpr (requires { object.GetGameObject()->GetName(); }) {
        auto owner = object.GetGameObject();
        return owner ? std::string(owner->GetName()) : QuadtreeAddressText(&object);
    } else if constexpr (requires { object.GetName(); })
        return std::string(object.GetName());
    else
        return QuadtreeAddressText(&object);
}

} // namespace GameCore
