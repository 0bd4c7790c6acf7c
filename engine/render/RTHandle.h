#pragma once
// A render-target handle: a named target, either allocated with a texture of its own (RTHandles::Alloc
// with a description) or standing for a target known only by its identifier. Copies refer to the same
// target, so a pass and its feature can share one; none is the default. Once released, the handle's
// texture is gone (Texture() is none) and every copy sees it.
#include <memory>
#include <string>

#include "engine/render/RenderTargetIdentifier.h"
#include "engine/render/RenderTextureDescriptor.h"
#include "engine/render/Texture2D.h"

namespace engine::render {

namespace detail {
struct RTHandleState;
}

class RTHandle {
public:
    RTHandle() = default;

    explicit operator bool() const { return static_cast<bool>(state_); }
    bool operator==(const RTHandle& other) const { return state_ == other.state_; }

    const std::string& Name() const;
    RenderTargetIdentifier NameId() const;
    // The texture this handle allocated; none for an identifier-only handle and after release.
    Texture2D* Texture() const;
    bool IsReleased() const;
    const RenderTextureDescriptor& Descriptor() const;
    FilterMode Filter() const;
    TextureWrapMode Wrap() const;

private:
    friend class RTHandles;
    explicit RTHandle(std::shared_ptr<detail::RTHandleState> state) : state_(std::move(state)) { }

    std::shared_ptr<detail::RTHandleState> state_;
};

} // namespace engine::render
