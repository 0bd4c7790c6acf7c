#pragma once
// A boolean attribute as whether the transform's scene object is active.
#include "ScriptsGameCore/Components/ComponentAttributeSetter.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace GameCore {

class TransformAttributeSetter : public ComponentAttributeSetter<engine::Transform> {
public:
    using ComponentAttributeSetter::Set;

    void Set(bool value) override
    {
        auto* transform = boundComponent.Get();
        if (!transform)
            return;
        if (auto* object = transform->GetGameObject().Get())
            object->SetActive(value);
    }
};

} // namespace GameCore
