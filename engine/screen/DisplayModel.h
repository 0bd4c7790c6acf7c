#pragma once
// What the headless display pretends to be: the monitor or phone panel (its native resolution and
// refresh rate, its full-screen modes, its safe area), the window the application starts in, and
// how many frames a resolution request takes to settle (or that it never does). One build runs as
// a phone, a tablet or a desktop monitor by choosing a model:
//
//     engine::screen::Screen::Configure(engine::screen::DisplayModel::Parse("phone"));          // launcher argument
//     engine::screen::Screen::Configure(engine::screen::DisplayModel::Parse("desktop,settle=never"));
//
// Without a call the screen reads the deployment setting "display_model" (default "desktop").
//
// Text form: a preset name ("phone", "tablet", "desktop") or a native size "WxH", followed by
// comma-separated overrides:
//   hz=60 | hz=60000/1001      refresh rate (a ratio or a decimal number of hertz)
//   modes=WxH;WxH | modes=none full-screen modes (default: the native size alone)
//   window=WxH                 starting window size (default: the native size)
//   fullscreen=true|false      starting mode
//   notch=N                    safe area without N pixels at the top
//   insets=L:T:R:B             safe area without these pixels at the left, top, right, bottom
//   settle=N | settle=never    frames until a resolution request takes effect
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/screen/RefreshRate.h"

namespace engine::screen {

// A display model text that cannot be read; the message names the part.
class DisplayModelError : public TracedError {
public:
    using TracedError::TracedError;
};

struct SafeAreaInsets {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const SafeAreaInsets&) const = default;
};

struct DisplayModel {
    static constexpr int kNeverSettles = -1;

    std::string name = "desktop";
    Resolution native {1920, 1080, {60, 1}};
    std::vector<Resolution> modes;
    int windowWidth = 1280;
    int windowHeight = 720;
    bool fullScreen = false;
    // Applied only while the screen shows the native size (a phone, or a monitor in full screen
    // at its own size); a window always has the whole of itself as its safe area.
    SafeAreaInsets insets;
    int settleFrames = 1;

    // Throws DisplayModelError for an unknown preset, a malformed size or override, or sizes that are
    // not positive (a 0 x 0 screen arises from a minimised window, never from a model).
    static DisplayModel Parse(std::string_view text);
    static DisplayModel Preset(std::string_view name);
    static std::vector<std::string> PresetNames();
    // The model named by the deployment setting "display_model"; "desktop" when it is absent.
    // A setting that cannot be read is logged as an error and the desktop model is used.
    static DisplayModel FromDeploymentSettings();
};

} // namespace engine::screen
