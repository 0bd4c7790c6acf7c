#pragma once
// Configuration assets: objects of a registered config type whose fields come from JSON (the
// engine's field-list records). A type registers once with GC_REGISTER_CONFIG(Type) in its .cpp;
// content names it by its qualified type name. After its fields are read, OnAfterDeserialize
// runs (a preset builds its lookup there).
//
//   struct UIPreset : engine::content::ConfigAsset {
//       std::vector<UIConfig> uiViews;
//       GC_JSON_FIELDS_INTRUSIVE(UIPreset, uiViews)
//       void OnAfterDeserialize() override;
//   };
//   GC_REGISTER_CONFIG(GameCore::UIPreset)
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

#include "engine/core/Object.h"
#include "engine/core/TypeName.h"
#include "engine/json/Json.h"

namespace engine::content {

class ConfigAsset : public Object {
public:
    ~ConfigAsset() override;
    virtual void OnBeforeSerialize() { }
    virtual void OnAfterDeserialize() { }

protected:
    ConfigAsset() = default;
};

struct ConfigType {
    std::string name;
    std::function<std::unique_ptr<ConfigAsset>()> create;
    std::function<void(const engine::json::Json&, ConfigAsset&)> read;
    std::function<engine::json::Json(const ConfigAsset&)> write;
};

class ConfigRegistry {
public:
    template<class T> static const ConfigType& Register()
    {
        static_assert(std::is_base_of_v<ConfigAsset, T>, "config types derive from ConfigAsset");
        static const ConfigType& entry
            = Add(ConfigType {TypeName<T>(), [] { return std::unique_ptr<ConfigAsset>(std::make_unique<T>()); },
                [](const engine::json::Json& json, ConfigAsset& asset) {
                    engine::json::FromJsonValueOverwrite(json, static_cast<T&>(asset));
                },
                [](const ConfigAsset& asset) { return engine::json::ToJsonValue(static_cast<const T&>(asset)); }});
        return entry;
    }
    static const ConfigType* Find(std::string_view name);

    // A new object of the type `typeName` with its fields read from `fields`; throws
    // ContentError for an unknown type or fields that do not fit.
    static std::unique_ptr<ConfigAsset> Create(
        std::string_view typeName, const engine::json::Json& fields, std::string name);
    // {"type": name, "fields": {...}}: the stored form of a config asset.
    static engine::json::Json Write(const ConfigAsset& asset);

private:
    static const ConfigType& Add(ConfigType type);
};

} // namespace engine::content

#define GC_DETAIL_CONFIG_CONCAT2(a, b) a##b
#define GC_DETAIL_CONFIG_CONCAT(a, b) GC_DETAIL_CONFIG_CONCAT2(a, b)
// Registers a config type at start-up (in its .cpp, at namespace scope).
#define GC_REGISTER_CONFIG(Type)                                                                                       \
    namespace {                                                                                                        \
    [[maybe_unused]] const bool GC_DETAIL_CONFIG_CONCAT(gcConfigRegistered_, __LINE__)                                 \
        = (::engine::content::ConfigRegistry::Register<Type>(), true);                                                 \
    }
