#pragma once
// A rendering step that cannot be carried out (drawing into a target without a texture).
#include <stdexcept>

namespace engine::render {

class RenderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace engine::render
