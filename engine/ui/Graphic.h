#pragma once
// Base of the drawable widgets: a colour, a material (named, as the content delivers it) and
// whether pointer raycasts hit it. Nothing is drawn headless; what would be drawn is readable:
// the colour, and the alpha after every canvas group above it.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {
template<class T> class FieldTable;
}

namespace engine::ui {

class RectTransform;

class Graphic : public Behaviour {
public:
    Color GetColor() const { return color_; }
    void SetColor(Color color) { color_ = color; }
    const std::string& Material() const { return material_; }
    void SetMaterial(std::string material) { material_ = std::move(material); }
    bool RaycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool value) { raycastTarget_ = value; }

    // The colour's alpha times the alpha of every canvas group above (up to one that ignores its
    // parents); 0 when the object is inactive or the graphic disabled.
    float EffectiveAlpha() const;

    static void RegisterFields(FieldTable<Graphic>& table);

private:
    Color color_ = Color::White();
    std::string material_;
    bool raycastTarget_ = true;
};

} // namespace engine::ui
