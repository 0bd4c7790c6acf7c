#pragma once
// A material: its shader and the colour its passes write. The software rasteriser fills a renderer's
// screen rectangle with that colour (an R8 target keeps the red channel).
#include <memory>
#include <string>
#include <utility>

#include "engine/core/Math.h"
#include "engine/render/Shader.h"

namespace engine::render {

class Material {
public:
    explicit Material(std::shared_ptr<const Shader> shader, Color color = Color::White())
        : shader_(std::move(shader)), color_(color)
    {
    }

    const std::shared_ptr<const Shader>& GetShader() const { return shader_; }
    Color GetColor() const { return color_; }
    void SetColor(Color color) { color_ = color; }

private:
    std::shared_ptr<const Shader> shader_;
    Color color_;
};

} // namespace engine::render
