/*
 * Turns stored material fields into run-time properties, copies materials, and hands out the
 * numeric ids under which colours are kept. Stored colours are named, so loading passes each name
 * through PropertyToID, and GetColor must be given an id from the same table.
 */
#include "engine/text/Material.h"

#include <memory>
#include <mutex>
#include <unordered_map>

#include "engine/content/ContentError.h"
#include "engine/core/Engine.h"

GC_REGISTER_CONFIG(engine::text::Material)

namespace engine::text {
namespace {

// Materials made at run time; Object::Destroy ends their liveness, the engine frees them.
struct MadeMaterials {
    explicit MadeMaterials(Engine&) { }
    std::vector<std::unique_ptr<Material>> list;
};

} // namespace

Ref<Material> Material::CopyOf(const Material& source)
{
    auto copy = std::make_unique<Material>();
    // Only the run-time properties are copied. The stored fields of the copy stay empty, so
    // running OnAfterDeserialize on it would clear its shader, colours and keywords.
    copy->SetName(source.GetName());
    copy->shader_ = source.shader_;
    copy->mainTexture_ = source.mainTexture_;
    copy->colors_ = source.colors_;
    copy->keywords_ = source.keywords_;
    Ref<Material> result(copy.get());
    auto& made = Engine::Current().Service<MadeMaterials>().list;
    // Copies that were destroyed are freed here, at the next CopyOf, so the list does not keep
    // them for good.
    std::erase_if(made, [](const std::unique_ptr<Material>& m) { return m->IsDestroyed(); });
    made.push_back(std::move(copy));
    return result;
}

int Material::PropertyToID(std::string_view name)
{
    static std::mutex mutex;
    static std::unordered_map<std::string, int> ids;
    std::lock_guard lock(mutex);
    // The size is read before the insertion, so the first name gets 1 and the second 2; a known
    // name keeps its id. Ids follow the order of first use and must not be stored across runs.
    auto [it, added] = ids.try_emplace(std::string(name), static_cast<int>(ids.size()) + 1);
    return it->second;
}

int Material::MainTexId()
{
    static const int id = PropertyToID("_MainTex");
    return id;
}

Color Material::GetColor(int id) const
{
    auto it = colors_.find(id);
    return it == colors_.end() ? Color::Clear() : it->second;
}

void Material::OnAfterDeserialize()
{
    shader_ = shader;
    // Reading again replaces the earlier colours instead of adding to them.
    colors_.clear();
    for (const auto& [name, channels] : colors) {
        if (channels.size() != 4)
            throw content::ContentError("Material '" + GetName() + "': the colour " + name + " needs 4 numbers");
        colors_[PropertyToID(name)] = Color {channels[0], channels[1], channels[2], channels[3]};
    }
    keywords_ = std::set<std::string>(keywords.begin(), keywords.end());
}

} // namespace engine::text
