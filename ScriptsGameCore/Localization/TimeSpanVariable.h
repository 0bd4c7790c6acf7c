#pragma once
// A smart-string variable that shows a duration in whole seconds as clock digits ("TimeSpan
// HH:MM:SS" to authors): "59:59", "01:00:00", or in the short form minutes and seconds only
// ("2:05"). Whole days are dropped: 86400 shows as "00:00". Negative durations are not treated
// apart; each component keeps the sign of the whole ("-01:-01").
#include <cstdint>

#include "engine/localization/Variables.h"

namespace GameCore {

// The seconds are the stored value: writing them raises ValueChanged when they differ.
class TimeSpanVariable : public engine::localization::ValueVariable<std::int32_t> {
public:
    std::int32_t seconds() const { return Value(); }
    void SetSeconds(std::int32_t value) { SetValue(value); }
    bool isShortForm() const { return _isShortForm; }
    // Raises nothing: the text changes at the string's next refresh.
    void SetIsShortForm(bool value) { _isShortForm = value; }

    // The formatted duration; the selector is not used.
    engine::Value GetSourceValue(std::string_view selector) const override;

    // Authored fields: "_seconds", "_isShortForm".
    static void RegisterFields(engine::RecordFields<TimeSpanVariable>& table);

private:
    bool _isShortForm = false;
};

} // namespace GameCore
