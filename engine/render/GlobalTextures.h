#pragma once
// Textures published to every shader by name (a command buffer's SetGlobalTexture). A published
// handle that has since been released reads as none.
#include <string>

#include "engine/render/RTHandle.h"

namespace engine::render {

class GlobalTextures {
public:
    static void Set(const std::string& name, const RTHandle& texture);
    // The handle published under `name`; none when nothing was.
    static RTHandle Find(const std::string& name);
    // Its texture, none when nothing was published or the handle was released.
    static const Texture2D* FindTexture(const std::string& name);
};

} // namespace engine::render
