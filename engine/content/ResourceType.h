#pragma once
// The type of asset a location yields, by its namespace-qualified type name
// ("engine.GameObject", "engine.content.TextAsset", "GameCore.UIPreset"). Catalogs carry
// these names, so a type is compared by name rather than by C++ type identity. Names are
// interned: a ResourceType is one pointer and compares by address. The default type is
// "any type", used by filters.
#include <functional>
#include <string>
#include <string_view>

#include "engine/content/InternedString.h"

namespace engine::content {

class ResourceType {
public:
    ResourceType() = default;
    explicit ResourceType(std::string_view name) : name_(name.empty() ? nullptr : &Intern(name)) { }

    const std::string& Name() const
    {
        static const std::string any;
        return name_ ? *name_ : any;
    }
    bool IsAny() const { return name_ == nullptr; }
    // True when this type, used as a filter, admits a location of type `other`.
    bool Admits(const ResourceType& other) const { return IsAny() || name_ == other.name_; }

    friend bool operator==(const ResourceType&, const ResourceType&) = default;

    // The type of bundle locations (their provided object is an IAssetBundleResource).
    static const ResourceType& AssetBundle();
    // Well-known asset types, spelled like the engine's own type names.
    static const ResourceType& GameObject();
    static const ResourceType& TextAsset();
    static const ResourceType& SceneAsset();
    static const ResourceType& ContentCatalog();

private:
    const std::string* name_ = nullptr;
};

} // namespace engine::content

template<> struct std::hash<engine::content::ResourceType> {
    std::size_t operator()(const engine::content::ResourceType& t) const noexcept
    {
        return std::hash<const void*> {}(t.IsAny() ? nullptr : &t.Name());
    }
};
