#pragma once
// The render-target handle system of the engine: allocation by name or by description,
// reallocation when a description changes, release. Every allocation counts as live until it is
// released, so a handle dropped without release shows in LiveCount.
//
//     RTHandle mask = RTHandles::Alloc(RenderTargetIdentifier {"_Mask"}, "_Mask");
//     RTHandles::ReAllocateIfNeeded(mask, descriptor, FilterMode::Bilinear, TextureWrapMode::Clamp);
//     RTHandles::Release(mask);
#include <string>

#include "engine/render/RTHandle.h"

namespace engine::render {

class RTHandles {
public:
    // A handle for a target known by its identifier; it holds no texture.
    static RTHandle Alloc(const RenderTargetIdentifier& identifier, std::string name);
    // A handle with a texture of the description's size and format, named `name`.
    static RTHandle Alloc(const RenderTextureDescriptor& descriptor, FilterMode filter = FilterMode::Point,
        TextureWrapMode wrap = TextureWrapMode::Repeat, bool isShadowMap = false, int anisoLevel = 1,
        float mipMapBias = 0, std::string name = {});
    // When `handle` is none, released, holds no texture or one that differs from the description or
    // sampling, releases it and replaces it by a new allocation; true when it did.
    static bool ReAllocateIfNeeded(RTHandle& handle, const RenderTextureDescriptor& descriptor,
        FilterMode filter = FilterMode::Point, TextureWrapMode wrap = TextureWrapMode::Repeat, bool isShadowMap = false,
        int anisoLevel = 1, float mipMapBias = 0, const std::string& name = {});
    // Frees the handle's texture; a second release, or none, does nothing.
    static void Release(const RTHandle& handle);

    // Handles of this engine allocated and not yet released.
    static int LiveCount();
};

} // namespace engine::render
