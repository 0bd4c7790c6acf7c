#pragma once
// A material of the text renderer: a shader name, a main texture, colour properties by id and
// enabled shader keywords. Nothing is drawn headless; every property can be read back. Materials
// arrive as content (a config asset of this type) or are made at run time as copies of another,
// which the engine owns until Object::Destroy ends them.
//
// Content form: {"type": "engine.text.Material", "fields": {"shader": "Distance Field",
//   "colors": {"_FaceColor": [1, 1, 1, 1]}, "keywords": ["OUTLINE_ON"]}}
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/ConfigAsset.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture2D.h"

namespace engine::text {

class Material : public content::ConfigAsset {
public:
    Material() = default;

    // A live copy of `source` (name, shader, texture, colours, keywords), owned by the engine.
    static Ref<Material> CopyOf(const Material& source);

    // The process-wide id of a property name ("_FaceColor"); equal names give equal ids.
    static int PropertyToID(std::string_view name);
    // The id of "_MainTex", the main texture property.
    static int MainTexId();

    const std::string& Shader() const { return shader_; }
    void SetShader(std::string name) { shader_ = std::move(name); }

    Ref<Texture2D> MainTexture() const { return mainTexture_; }
    void SetMainTexture(Ref<Texture2D> texture) { mainTexture_ = texture; }

    bool HasColor(int id) const { return colors_.contains(id); }
    // Transparent black for a colour that was never set.
    Color GetColor(int id) const;
    void SetColor(int id, Color color) { colors_[id] = color; }

    bool IsKeywordEnabled(const std::string& keyword) const { return keywords_.contains(keyword); }
    void EnableKeyword(const std::string& keyword) { keywords_.insert(keyword); }
    void DisableKeyword(const std::string& keyword) { keywords_.erase(keyword); }

    void OnAfterDeserialize() override;

private:
    std::string shader_;
    Ref<Texture2D> mainTexture_;
    std::map<int, Color> colors_;
    std::set<std::string> keywords_;

    // The stored form, turned into the properties above after reading.
    std::string shader;
    std::map<std::string, std::vector<float>> colors;
    std::vector<std::string> keywords;
    GC_JSON_FIELDS_INTRUSIVE(Material, shader, colors, keywords)
};

} // namespace engine::text
