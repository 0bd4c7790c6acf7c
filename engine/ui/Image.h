#pragma once
// A sprite image. In filled mode only the fill amount's share of it shows (progress bars, timers).
#include <string>

#include "engine/ui/Graphic.h"

namespace engine::ui {

enum class ImageType { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };

class Image : public Graphic {
public:
    const std::string& Sprite() const { return sprite_; }
    void SetSprite(std::string sprite) { sprite_ = std::move(sprite); }
    ImageType Type() const { return type_; }
    void SetType(ImageType type) { type_ = type; }
    float FillAmount() const { return fillAmount_; }
    // Clamped to [0, 1]; a NaN counts as 0.
    void SetFillAmount(float amount);

    // Serialized fields: those of Graphic, sprite, type, fillAmount.
    static void RegisterFields(FieldTable<Image>& table);

private:
    std::string sprite_;
    ImageType type_ = ImageType::Simple;
    float fillAmount_ = 1;
};

} // namespace engine::ui
