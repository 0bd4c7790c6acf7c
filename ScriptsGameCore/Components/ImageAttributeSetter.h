#pragma once
// A float attribute on a UI image: the fill amount of a filled image, else the alpha of its colour.
#include "ScriptsGameCore/Components/ComponentAttributeSetter.h"
#include "ScriptsGameCore/Components/NumberText.h"
#include "engine/ui/Image.h"

namespace GameCore {

class ImageAttributeSetter : public ComponentAttributeSetter<engine::ui::Image> {
public:
    using ComponentAttributeSetter::Set;

    void Set(float value) override
    {
        auto* image = boundComponent.Get();
        if (!image)
            return;
        float amount = NumberText::Clamp01(value);
        if (image->Type() == engine::ui::ImageType::Filled) {
            image->SetFillAmount(amount);
            return;
        }
        engine::Color color = image->GetColor();
        color.a = amount;
        image->SetColor(color);
    }
};

} // namespace GameCore
