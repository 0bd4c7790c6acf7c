#pragma once
// The tag that selects a shader pass for drawing ("Map2D", say).
#include <string>

namespace engine::render {

struct ShaderTagId {
    std::string name;

    bool operator==(const ShaderTagId&) const = default;
};

} // namespace engine::render
