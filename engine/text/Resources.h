#pragma once
// The engine's synchronous resources: objects built into the application under a path, loaded by
// path and type. Every load passes through the resources hook; a game may install its own hook
// (a ResourcesHook subclass) that serves some requests elsewhere and passes the rest to the
// engine's default, ResourcesHook::Load of the base class.
//
//     class MyHook : public engine::text::ResourcesHook {
//         Ref<Object> Load(const std::string& path, std::type_index type) override
//         {
//             if (type == typeid(FontAsset)) return ServeFont(path);
//             return ResourcesHook::Load(path, type);             // the engine's default
//         }
//     };
//     engine::text::Resources::SetOverride(std::make_shared<MyHook>());
//
// The hook and the built-in objects belong to the running engine.
#include <memory>
#include <string>
#include <typeindex>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine::text {

class ResourcesHook {
public:
    virtual ~ResourcesHook() = default;

    // The engine's default: the built-in object under exactly `path` whose type is `type` (any
    // object for Object); none otherwise.
    virtual Ref<Object> Load(const std::string& path, std::type_index type);
};

class Resources {
public:
    Resources() = delete;

    // Through the installed hook, else the default.
    static Ref<Object> Load(const std::string& path, std::type_index type);
    template<class T> static Ref<T> Load(const std::string& path) { return Load(path, typeid(T)).template Cast<T>(); }

    // Replaces the hook of the running engine; nullptr goes back to the default.
    static void SetOverride(std::shared_ptr<ResourcesHook> hook);
    static const std::shared_ptr<ResourcesHook>& Override();

    // Builds `object` into the running engine's resources under `path` (a later one of the same
    // path and type replaces it).
    static Ref<Object> AddBuiltIn(std::string path, std::unique_ptr<Object> object);
};

} // namespace engine::text
