#pragma once
// A smart-string variable that shows a duration in whole seconds as clock digits ("TimeSpan
// HH:MM:SS" to authors): "59:59", "01:00:00", or in the short form minutes and seconds only
// ("2:05"). Whole days are dropped: 86400 shows as "00:00". Negative durations are not treated
// apart; each component keeps the sign of the whole ("-01:-01").
#include <cstdint>

#include "engine/core/Event.h"
#include "engine/localization/IVariable.h"

namespace GameCore {

class TimeSpanVariable : public engine::localization::IVariable,
                         public engine::localization::IVariableValueChanged {
public:
    std::int32_t seconds() const { return _seconds; }
    // Raises ValueChanged when the value differs.
    void SetSeconds(std::int32_t value);
    bool isShortForm() const { return _isShortForm; }
    // Raises nothing: the text changes at the string's next refresh.
    void SetIsShortForm(bool value) { _isShortForm = value; }

    engine::Event<engine::localization::IVariable&>& ValueChanged() override { return _valueChanged; }
    // The formatted duration; the selector is not used.
    engine::Value GetSourceValue(std::string_view selector) const override;

    // Authored fields: "_seconds", "_isShortForm".
    static void RegisterFields(engine::RecordFields<TimeSpanVariable>& table);

private:
    std::int32_t _seconds = 0;
    bool _isShortForm = false;
    engine::Event<engine::localization::IVariable&> _valueChanged;
};

} // namespace GameCore
