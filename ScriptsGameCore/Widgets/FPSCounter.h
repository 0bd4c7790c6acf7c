#pragma once
// A debug overlay: the average frame rate of the last finished interval, drawn in red in the
// top-left corner of the screen ("59.8FPS"). The rate is counted in real frames: each frame adds
// time scale / scaled delta, which is 1 / real delta, so a slowed game still shows the real rate.
// Frames with no scaled time (a time scale of 0, or a frame of 0 seconds) neither count nor end
// the interval: their rate is unknown, and the last value stays on screen.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/gui/GuiStyle.h"

namespace engine {
template<class T> class FieldTable;
}

namespace GameCore {

class FPSCounter : public engine::Behaviour {
public:
    // The text drawn for a rate: one decimal in the current culture, then "FPS".
    static std::string FormatFps(float fps);

    float Fps() const { return fps; }

    // Serialized fields: updateInterval.
    static void RegisterFields(engine::FieldTable<FPSCounter>& table);

    float updateInterval = 0.5f;

protected:
    void Start() override;
    void Update() override;
    void OnGUI() override;

private:
    float accum = 0;
    int frames = 0;
    float timeleft = 0;
    float fps = 0;
    engine::gui::GuiStyle textStyle;
};

} // namespace GameCore
