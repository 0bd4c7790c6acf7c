#pragma once
// Base of components that show an on/off state; subclasses draw it in SetState, which the boolean
// setter calls on every write.
#include "engine/core/Behaviour.h"

namespace GameCore {

class StateToggle : public engine::Behaviour {
public:
    virtual void SetState(bool isOn) { (void)isOn; }
};

} // namespace GameCore
