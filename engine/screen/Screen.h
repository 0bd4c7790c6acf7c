#pragma once
// The running engine's screen: its current size, full-screen state and safe area, the display's
// current resolution and full-screen modes, the resolution request and the target frame rate.
//
// Headless, the screen follows a DisplayModel (see DisplayModel.h). SetResolution records a request
// that takes effect at the start of the frame `settleFrames` frames later (at once with 0, never with
// DisplayModel::kNeverSettles), as a real display changes mode between frames; a later request
// replaces a pending one. Without a running engine every reading is that of the desktop model and
// requests are ignored.
//
//     engine::screen::Screen::SetResolution(608, 1080, false);
//     while (engine::screen::Screen::Width() != 608) co_await engine::NextFrame();
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/screen/DisplayModel.h"

namespace engine::screen {

struct ResolutionRequest {
    int width = 0;
    int height = 0;
    bool fullScreen = false;
    bool operator==(const ResolutionRequest&) const = default;
};

class Screen {
public:
    static int Width();
    static int Height();
    static bool FullScreen();
    // The usable part of the screen in pixels, origin at the bottom left.
    static Rect SafeArea();

    // The display's own resolution and refresh rate (the monitor or panel, not the window).
    static Resolution CurrentResolution();
    // The full-screen modes the display reports, in the model's order; may be empty.
    static std::vector<Resolution> Resolutions();

    static void SetResolution(int width, int height, bool fullScreen);
    static std::optional<ResolutionRequest> PendingRequest();

    // Frames per second the application asks for; -1 (the default) lets the platform choose.
    static int TargetFrameRate();
    static void SetTargetFrameRate(int frameRate);

    // Host side: the model the screen follows from now on (the screen takes its starting window and
    // mode; a pending request is dropped). The launcher calls it before the first frame.
    static void Configure(const DisplayModel& model);
    static const DisplayModel& Model();
    // The user resizes (or minimises, 0 x 0) the window: in effect at once, no request involved.
    static void ResizeWindow(int width, int height);
};

} // namespace engine::screen
