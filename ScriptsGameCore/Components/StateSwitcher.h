#pragma once
// Base of components that show one of several numbered states. Until a state is set the current
// state is the largest 32-bit value; at start such a component shows `defaultState`, while a state
// written before the start is kept.
#include <cstdint>
#include <limits>

#include "engine/core/Behaviour.h"

namespace engine {
template<class T> class FieldTable;
}

namespace GameCore {

class StateSwitcher : public engine::Behaviour {
public:
    static constexpr std::int32_t kNoState = std::numeric_limits<std::int32_t>::max();

    std::int32_t state() const { return _currentState; }
    // An equal value changes nothing.
    void SetState(std::int32_t value);
    // Shows `defaultState` again without comparing (for authoring tools and subclasses).
    void OnDefaultStateChanged();

    static void RegisterFields(engine::FieldTable<StateSwitcher>& table);

    std::int32_t defaultState = 0;

protected:
    virtual void OnStateChanged() { }
    void Start() override;

private:
    std::int32_t _currentState = kNoState;
};

} // namespace GameCore
