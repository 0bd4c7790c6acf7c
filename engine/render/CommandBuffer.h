#pragma once
// A named list of rendering commands, recorded by a pass and carried out when the render context
// executes the buffer. Executing does not empty it; Clear does (the pool clears a returned buffer).
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/ClearFlag.h"
#include "engine/render/Matrix4x4.h"
#include "engine/render/RTHandle.h"

namespace engine::render {

struct SetViewProjectionCommand {
    Matrix4x4 view;
    Matrix4x4 projection;
};
struct SetGlobalTextureCommand {
    std::string name;
    RTHandle texture;
};
struct ClearRenderTargetCommand {
    ClearFlag flags;
    Color color;
};
using RenderCommand = std::variant<SetViewProjectionCommand, SetGlobalTextureCommand, ClearRenderTargetCommand>;

class CommandBuffer {
public:
    explicit CommandBuffer(std::string name = {}) : name_(std::move(name)) { }

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    void SetViewProjectionMatrices(const Matrix4x4& view, const Matrix4x4& projection)
    {
        commands_.emplace_back(SetViewProjectionCommand {view, projection});
    }
    // Publishes the handle's texture to every shader under `name`.
    void SetGlobalTexture(std::string name, const RTHandle& texture)
    {
        commands_.emplace_back(SetGlobalTextureCommand {std::move(name), texture});
    }
    void ClearRenderTarget(ClearFlag flags, Color color)
    {
        commands_.emplace_back(ClearRenderTargetCommand {flags, color});
    }

    const std::vector<RenderCommand>& Commands() const { return commands_; }
    void Clear() { commands_.clear(); }

private:
    std::string name_;
    std::vector<RenderCommand> commands_;
};

} // namespace engine::render
