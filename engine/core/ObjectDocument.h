#pragma once
// Object trees as JSON documents, for templates and scenes that arrive as content:
//   { "id": 1, "name": "Root", "active": true,
//     "components": [ { "type": "engine.Transform", "id": 2, "fields": { "localPosition": [0, 1, 0] } },
//                     { "type": "GameCore.Foo", "id": 3, "enabled": true, "fields": { "target": 4 } } ],
//     "children": [ { "id": 4, "name": "Child" } ] }
// "type" is a registered component type's qualified name; an object reference in a field is the
// "id" (integer or string) of an object or component of the same document, or null. Everything but
// "name" is optional. Unknown fields are skipped with a warning; an unknown type, a wrong value or
// an id that names nothing throws SerializationError naming the place, and nothing is created.
#include "engine/json/Json.h"

#include "engine/core/GameObject.h"

namespace engine {

class ObjectDocument {
public:
    // A template (outside every scene, no lifecycle).
    static Ref<GameObject> ReadTemplate(const nlohmann::ordered_json& doc);
    // Into the active scene (or under `parent`); Awake/OnEnable run in tree order once every field
    // of the tree is set.
    static Ref<GameObject> Instantiate(const nlohmann::ordered_json& doc, Transform* parent = nullptr);
    // Every object and component gets an id; references to objects outside the tree are written as
    // null (with a warning).
    static nlohmann::ordered_json Write(const GameObject& root);
};

} // namespace engine
