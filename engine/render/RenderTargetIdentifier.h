#pragma once
// Names a render target: a target known by name, or the target of the camera being rendered.
#include <string>

namespace engine::render {

struct RenderTargetIdentifier {
    static RenderTargetIdentifier CameraTarget() { return {{}, true}; }

    std::string name;
    bool cameraTarget = false;

    bool operator==(const RenderTargetIdentifier&) const = default;
};

} // namespace engine::render
