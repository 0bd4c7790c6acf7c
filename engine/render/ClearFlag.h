#pragma once
// What a target clear resets.
namespace engine::render {

enum class ClearFlag { None = 0, Color = 1, Depth = 2, Stencil = 4, All = 7 };

constexpr bool HasFlag(ClearFlag flags, ClearFlag flag)
{
    return (static_cast<int>(flags) & static_cast<int>(flag)) != 0;
}

} // namespace engine::render
