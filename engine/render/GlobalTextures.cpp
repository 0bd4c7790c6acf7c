/*
 * Keeps a per-engine map from name to handle, which Set overwrites and Find reads without adding
 * entries.
 */
#include "engine/render/GlobalTextures.h"

#include <map>

#include "engine/core/Engine.h"

namespace engine::render {
namespace {

struct GlobalTextureService {
    explicit GlobalTextureService(Engine&) { }
    std::map<std::string, RTHandle, std::less<>> textures;
};

GlobalTextureService& Globals() { return Engine::Current().Service<GlobalTextureService>(); }

} // namespace

void GlobalTextures::Set(const std::string& name, const RTHandle& texture) { Globals().textures[name] = texture; }

RTHandle GlobalTextures::Find(const std::string& name)
{
    auto& textures = Globals().textures;
    auto it = textures.find(name);
    return it == textures.end() ? RTHandle {} : it->second;
}

// The texture is read through the shared handle state on each call, so a release after Set gives
// null without the map changing.
const Texture2D* GlobalTextures::FindTexture(const std::string& name) { return Find(name).Texture(); }

} // namespace engine::render
