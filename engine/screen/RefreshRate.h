#pragma once
// A display refresh rate as the ratio the display reports (60000/1001 for 59.94 Hz), so no rate is
// rounded before its reader decides how.
#include <cstdint>

namespace engine::screen {

struct RefreshRate {
    std::uint32_t numerator = 60;
    std::uint32_t denominator = 1;

    // Hertz in double precision; 0 when the denominator is 0, so a reader never divides by zero.
    double Value() const { return denominator == 0 ? 0.0 : static_cast<double>(numerator) / denominator; }
    bool operator==(const RefreshRate&) const = default;
};

// One display mode or the display's current resolution.
struct Resolution {
    int width = 0;
    int height = 0;
    RefreshRate refreshRateRatio;

    bool operator==(const Resolution&) const = default;
};

} // namespace engine::screen
