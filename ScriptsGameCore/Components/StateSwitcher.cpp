/*
 * Stores the state number and then calls OnStateChanged, so an override that reads state() sees
 * the new value. SetState skips equal values, and Start applies the default only while no state is
 * set.
 */
#include "ScriptsGameCore/Components/StateSwitcher.h"

#include "engine/core/ComponentRegistry.h"

namespace GameCore {

void StateSwitcher::SetState(std::int32_t value)
{
    if (value == _currentState)
        return;
    _currentState = value;
    OnStateChanged();
}

void StateSwitcher::OnDefaultStateChanged()
{
    _currentState = defaultState;
    OnStateChanged();
}

void StateSwitcher::Start()
{
    if (_currentState != kNoState)
        return;
    _currentState = defaultState;
    OnStateChanged();
}

void StateSwitcher::RegisterFields(engine::FieldTable<StateSwitcher>& table)
{
    table.Field("defaultState", &StateSwitcher::defaultState);
}

} // namespace GameCore

GC_REGISTER_COMPONENT(GameCore::StateSwitcher)
