#include "ScriptsGameCore/Widgets/FPSCounter.h"

#include <cstdio>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Time.h"
#include "engine/gui/Gui.h"

GC_REGISTER_COMPONENT(GameCore::FPSCounter)

namespace GameCore {

void FPSCounter::RegisterFields(engine::FieldTable<FPSCounter>& table)
{
    table.Field("updateInterval", &FPSCounter::updateInterval);
}

std::string FPSCounter::FormatFps(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1fFPS", static_cast<double>(value));
    return text;
}

void FPSCounter::Start()
{
    timeleft = updateInterval;
    textStyle = engine::gui::GuiStyle {};
    textStyle.fontSize = 42;
    textStyle.fontStyle = engine::gui::FontStyle::Bold;
    textStyle.normal.textColor = engine::Color {1, 0, 0, 1};
}

void FPSCounter::Update()
{
    const float delta = engine::Time::DeltaTime();
    if (delta <= 0)
        return;
    timeleft -= delta;
    accum += engine::Time::TimeScale() / delta;
    ++frames;
    if (timeleft > 0)
        return;
    fps = accum / static_cast<float>(frames);
    timeleft = updateInterval;
    accum = 0;
    frames = 0;
}

void FPSCounter::OnGUI() { engine::gui::Gui::Label({50, 50, 100, 25}, FormatFps(fps), textStyle); }

} // namespace GameCore
