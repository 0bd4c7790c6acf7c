/*
 * Averages frame rates over an interval and draws the result as text. Update adds up rates until
 * the countdown set by Start runs out, then stores their mean for OnGUI to format and draw.
 */
#include "ScriptsGameCore/Widgets/FPSCounter.h"

#include <optional>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/CultureInfo.h"
#include "engine/core/Value.h"
#include "engine/core/Time.h"
#include "engine/gui/Gui.h"
#include "engine/localization/CultureFormat.h"

GC_REGISTER_COMPONENT(GameCore::FPSCounter)

namespace GameCore {

void FPSCounter::RegisterFields(engine::FieldTable<FPSCounter>& table)
{
    table.Field("updateInterval", &FPSCounter::updateInterval);
}

std::string FPSCounter::FormatFps(float value)
{
    const std::optional<std::string> number = engine::localization::CultureFormat::FormatNumber(
        engine::Value(value), "F1", engine::CultureInfo::CurrentCultureName());
    return number.value_or("") + "FPS";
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
    // The countdown uses scaled time, so at half speed an interval of 0.5 lasts one real second.
    timeleft -= delta;
    // At a time scale of 0.5, a real frame of 0.02 s has a delta of 0.01 and adds 50.
    accum += engine::Time::TimeScale() / delta;
    ++frames;
    if (timeleft > 0)
        return;
    // At least one frame has been counted here, so the divisor is not zero.
    fps = accum / static_cast<float>(frames);
    timeleft = updateInterval;
    accum = 0;
    frames = 0;
}

void FPSCounter::OnGUI() { engine::gui::Gui::Label({50, 50, 100, 25}, FormatFps(fps), textStyle); }

} // namespace GameCore
