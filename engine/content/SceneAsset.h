#pragma once
// A scene document as content: loaded like any asset, turned into a scene by
// Content::LoadSceneAsync (which builds its roots into a new active scene).
#include <string>

#include "engine/core/Object.h"
#include "engine/json/Json.h"

namespace engine::content {

class SceneAsset : public Object {
public:
    SceneAsset(std::string name, engine::json::Json document) : Object(std::move(name)), document_(std::move(document))
    {
    }
    const engine::json::Json& Document() const { return document_; }
    // The scene's name from the document, or the asset's name.
    std::string SceneName() const;

private:
    engine::json::Json document_;
};

} // namespace engine::content
