/*
 * Implements handles as shared pointers to one state record, so what is done through one copy
 * shows in the others. Alloc creates the record and raises the engine's live count, Release frees
 * the texture and lowers the count, and ReAllocateIfNeeded combines the two when the wanted
 * texture differs. Dropping the last copy destroys the texture but leaves the count raised, so an
 * allocation has to be matched by a Release.
 */
#include "engine/render/RTHandles.h"

#include <memory>

#include "engine/core/Engine.h"

namespace engine::render {

namespace detail {

struct RTHandleCounter {
    int live = 0;
};

struct RTHandleState {
    std::string name;
    RenderTargetIdentifier identifier;
    std::unique_ptr<Texture2D> texture;
    RenderTextureDescriptor descriptor;
    FilterMode filter = FilterMode::Point;
    TextureWrapMode wrap = TextureWrapMode::Repeat;
    bool isShadowMap = false;
    int anisoLevel = 1;
    float mipMapBias = 0;
    bool released = false;
    // Shared with the engine's service, so a release after the engine has gone does not reach it.
    std::shared_ptr<RTHandleCounter> counter;
};

} // namespace detail

namespace {

struct RTHandleService {
    explicit RTHandleService(Engine&) { }
    std::shared_ptr<detail::RTHandleCounter> counter = std::make_shared<detail::RTHandleCounter>();
};

std::shared_ptr<detail::RTHandleState> NewState(std::string name)
{
    auto state = std::make_shared<detail::RTHandleState>();
    state->name = std::move(name);
    state->counter = Engine::Current().Service<RTHandleService>().counter;
    ++state->counter->live;
    return state;
}

// Name and Descriptor return references, so an empty handle needs objects that outlive the call.
const RenderTextureDescriptor kNoDescriptor {};
const std::string kNoName;

} // namespace

// A released handle still answers with its old name, identifier, description and sampling, because
// the state record stays until the last copy goes.
const std::string& RTHandle::Name() const { return state_ ? state_->name : kNoName; }
RenderTargetIdentifier RTHandle::NameId() const { return state_ ? state_->identifier : RenderTargetIdentifier {}; }
Texture2D* RTHandle::Texture() const { return state_ ? state_->texture.get() : nullptr; }
bool RTHandle::IsReleased() const { return state_ && state_->released; }
const RenderTextureDescriptor& RTHandle::Descriptor() const { return state_ ? state_->descriptor : kNoDescriptor; }
FilterMode RTHandle::Filter() const { return state_ ? state_->filter : FilterMode::Point; }
TextureWrapMode RTHandle::Wrap() const { return state_ ? state_->wrap : TextureWrapMode::Repeat; }

RTHandle RTHandles::Alloc(const RenderTargetIdentifier& identifier, std::string name)
{
    auto state = NewState(std::move(name));
    state->identifier = identifier;
    return RTHandle(std::move(state));
}

RTHandle RTHandles::Alloc(const RenderTextureDescriptor& descriptor, FilterMode filter, TextureWrapMode wrap,
    bool isShadowMap, int anisoLevel, float mipMapBias, std::string name)
{
    // The name is copied, not moved, since the identifier and the texture below still need it.
    auto state = NewState(name);
    state->identifier = RenderTargetIdentifier {name};
    state->texture = std::make_unique<Texture2D>(descriptor.width, descriptor.height, descriptor.colorFormat, name);
    state->descriptor = descriptor;
    state->filter = filter;
    state->wrap = wrap;
    state->isShadowMap = isShadowMap;
    state->anisoLevel = anisoLevel;
    state->mipMapBias = mipMapBias;
    return RTHandle(std::move(state));
}

bool RTHandles::ReAllocateIfNeeded(RTHandle& handle, const RenderTextureDescriptor& descriptor, FilterMode filter,
    TextureWrapMode wrap, bool isShadowMap, int anisoLevel, float mipMapBias, const std::string& name)
{
    const detail::RTHandleState* state = handle.state_.get();
    // The name is not compared, so a handle that matches otherwise keeps its old one. An
    // identifier-only handle has no texture and therefore never matches.
    const bool matches = state != nullptr && !state->released && state->texture && state->descriptor == descriptor
        && state->filter == filter && state->wrap == wrap && state->isShadowMap == isShadowMap
        && state->anisoLevel == anisoLevel && state->mipMapBias == mipMapBias;
    if (matches)
        return false;
    Release(handle);
    // Only the caller's handle moves to the new state. Other copies stay on the released one and
    // read no texture, so they must be handed the new handle.
    handle = Alloc(descriptor, filter, wrap, isShadowMap, anisoLevel, mipMapBias, name);
    return true;
}

void RTHandles::Release(const RTHandle& handle)
{
    detail::RTHandleState* state = handle.state_.get();
    if (state == nullptr || state->released)
        return;
    // The flag is shared by the copies, so a second release through another copy returns above and
    // the count drops once per allocation.
    state->released = true;
    state->texture.reset();
    --state->counter->live;
}

int RTHandles::LiveCount() { return Engine::Current().Service<RTHandleService>().counter->live; }

} // namespace engine::render
