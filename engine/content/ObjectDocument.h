#pragma once
// Object trees as JSON documents: the form of templates (prefabs) and scenes in content.
//
//   {"name": "...", "id": 1, "active": true,
//    "components": [{"type": "GameCore.Foo", "id": 2, "enabled": true, "fields": {...}}, ...],
//    "children": [ <object>, ... ]}
//
// Component types are found in the engine's ComponentRegistry by their qualified name; the
// Transform's entry ("engine.Transform") sets the object's own transform. Field values follow
// the registry's JSON forms; an object reference is the "id" of an object or component in the
// same document. A scene document is {"name": "...", "roots": [ <object>, ... ]}.
#include <functional>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/json/Json.h"

namespace engine::content {

class ObjectDocument {
public:
    // A template tree (outside every scene, no lifecycle) built from `document`. Throws
    // SerializationError naming the place of what is wrong; nothing is left behind on failure.
    static Ref<GameObject> ReadTemplate(const engine::json::Json& document);
    // The document of `root` and everything below it; references to objects outside the tree
    // are written as null.
    static engine::json::Json Write(const GameObject& root);
    // Fills the active scene from a scene document: each root is built as a template and then
    // instantiated, so components wake with their fields already set.
    static void ReadSceneRoots(const engine::json::Json& document);
};

}  // namespace engine::content
