#pragma once
// A smart-string variable that shows a Unix time (seconds since 1970-01-01 00:00:00 UTC) as a
// local date and time in the selected locale's culture and the device's time zone ("Unix Second"
// to authors): "Mar.05 2:07 PM GMT+8" in most cultures, "03月05日 2:07 下午 GMT+8" for codes that
// begin with "zh". No selected locale formats in "en"; a code no culture knows formats in "en", a
// zone the time-zone database does not know in "UTC", and a time out of the calendar's range
// shows as the empty text.
#include <cstdint>

#include "engine/localization/Variables.h"

namespace GameCore {

// The seconds are the stored value: writing them raises ValueChanged when they differ.
class UnixSecondVariable : public engine::localization::ValueVariable<std::int64_t> {
public:
    static constexpr std::string_view kPattern = "MMM.dd h:mm tt x";
    static constexpr std::string_view kChinesePattern = "MM月dd日 h:mm tt x";

    std::int64_t seconds() const { return Value(); }
    void SetSeconds(std::int64_t value) { SetValue(value); }

    // The formatted time; the selector is not used.
    engine::Value GetSourceValue(std::string_view selector) const override;

    // Authored field: "_seconds".
    static void RegisterFields(engine::RecordFields<UnixSecondVariable>& table);
};

} // namespace GameCore
