#include "engine/gui/Gui.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine::gui {
namespace {

// Labels of the GUI pass under way and of the last completed one. The pass is closed in the render
// phase, so labels drawn by GUI-phase hooks count as well.
struct LabelRecord {
    explicit LabelRecord(Engine& e) : engine(e)
    {
        hook = engine.AddFrameHook(FramePhase::Render, [this] { EndPass(); });
    }
    ~LabelRecord() { engine.RemoveFrameHook(hook); }
    LabelRecord(const LabelRecord&) = delete;
    LabelRecord& operator=(const LabelRecord&) = delete;

    void EndPass()
    {
        drawn.clear();
        if (pendingFrame == engine.FrameCount())
            drawn.swap(pending);
        pending.clear();
    }

    Engine& engine;
    HookId hook = 0;
    int pendingFrame = -1;
    std::vector<DrawnLabel> pending;
    std::vector<DrawnLabel> drawn;
};

} // namespace

void Gui::Label(Rect screenRect, std::string text, const GuiStyle& style)
{
    if (!Engine::HasCurrent() || !Engine::Current().InFrame() || Engine::Current().CurrentPhase() != FramePhase::Gui) {
        Log::Error("Gui::Label may only be called during the GUI pass (OnGUI).");
        return;
    }
    auto& engine = Engine::Current();
    auto& record = engine.Service<LabelRecord>();
    if (record.pendingFrame != engine.FrameCount()) {
        record.pending.clear();
        record.pendingFrame = engine.FrameCount();
    }
    record.pending.push_back({std::move(text), screenRect, style});
}

const std::vector<DrawnLabel>& Gui::DrawnLabels()
{
    static const std::vector<DrawnLabel> none;
    if (!Engine::HasCurrent())
        return none;
    return Engine::Current().Service<LabelRecord>().drawn;
}

} // namespace engine::gui
