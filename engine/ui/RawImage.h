#pragma once
// A texture shown as it is, through a rectangle of its UV space.
#include <string>

#include "engine/ui/Graphic.h"

namespace engine::ui {

class RawImage : public Graphic {
public:
    const std::string& Texture() const { return texture_; }
    void SetTexture(std::string texture) { texture_ = std::move(texture); }
    Rect UvRect() const { return uvRect_; }
    void SetUvRect(Rect rect) { uvRect_ = rect; }

    // Serialized fields: those of Graphic, texture, uvRect.
    static void RegisterFields(FieldTable<RawImage>& table);

private:
    std::string texture_;
    Rect uvRect_ {0, 0, 1, 1};
};

} // namespace engine::ui
