#pragma once
// Scenes as JSON documents: { "name": "Launch", "objects": [ <object tree>, ... ] }, each tree in the
// form of ObjectDocument; ids are shared by the whole document, so references may cross trees.
#include <vector>

#include "engine/json/Json.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine {

class SceneSerializer {
public:
    // Adds the document's trees as roots of `scene`, then runs their lifecycle (when `scene` is
    // loaded). Throws SerializationError as ObjectDocument does, adding nothing.
    static std::vector<Ref<GameObject>> Read(const nlohmann::ordered_json& doc, Scene& scene);
    // Loads a new scene named by the document (SceneManager::LoadScene) and fills it. The document
    // is checked first, so a bad one throws before anything is unloaded.
    static void Load(const nlohmann::ordered_json& doc);
    static nlohmann::ordered_json Write(const Scene& scene);
};

} // namespace engine
