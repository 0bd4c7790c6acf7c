/*
 * Keeps the recorded shapes, the current colour and the drawers in one GizmoRecord, held as a
 * service of the current engine. The static calls of Gizmos all work on that record, and drawers
 * fill it through the same calls during DrawAll. Dropping a drawer only clears its `alive` flag;
 * DrawAll removes the entry at the end of its pass.
 */
#include "engine/debug/Gizmos.h"

#include <memory>

#include "engine/core/Application.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

struct GizmoRecord {
    explicit GizmoRecord(Engine& e) : engine(e)
    {
        if (Application::IsEditor())
            hook = engine.AddFrameHook(FramePhase::Render, [this] { DrawAll(); });
    }
    ~GizmoRecord()
    {
        // Zero means no hook was added, as is the case outside the editor.
        if (hook != 0)
            engine.RemoveFrameHook(hook);
    }
    GizmoRecord(const GizmoRecord&) = delete;
    GizmoRecord& operator=(const GizmoRecord&) = delete;

    void DrawAll()
    {
        shapes.clear();
        // Reset once per pass, not per drawer: a drawer that sets no colour gets the one left by
        // the drawer before it.
        color = Color::White();
        // A copy: a drawer may add or drop drawers.
        auto snapshot = drawers;
        for (const auto& entry : snapshot) {
            // The copy shares its entries with the list, so a drawer dropped earlier in this same
            // pass is seen here and skipped.
            if (!entry->alive)
                continue;
            try {
                entry->draw();
            } catch (...) {
                Log::Exception(std::current_exception());
            }
        }
        std::erase_if(drawers, [](const auto& entry) { return !entry->alive; });
    }

    struct Drawer {
        std::function<void()> draw;
        bool alive = true;
    };

    Engine& engine;
    HookId hook = 0;
    Color color = Color::White();
    std::vector<GizmoShape> shapes;
    std::vector<std::shared_ptr<Drawer>> drawers;
};

GizmoRecord& Record()
{
    return Engine::Current().Service<GizmoRecord>();
}

} // namespace

void Gizmos::SetColor(Color color)
{
    Record().color = color;
}

Color Gizmos::GetColor()
{
    return Record().color;
}

void Gizmos::DrawWireCube(Vector3 center, Vector3 size)
{
    auto& record = Record();
    record.shapes.push_back({GizmoShape::Kind::WireCube, record.color, center, size});
}

void Gizmos::DrawLine(Vector3 from, Vector3 to)
{
    auto& record = Record();
    record.shapes.push_back({GizmoShape::Kind::Line, record.color, from, to});
}

const std::vector<GizmoShape>& Gizmos::Recorded()
{
    // A reference to the live list: later draws, Clear and the next pass change it, so copy it to
    // keep it.
    return Record().shapes;
}

void Gizmos::Clear()
{
    Record().shapes.clear();
}

Connection Gizmos::AddDrawer(std::function<void()> drawer)
{
    if (!drawer)
        return {};
    auto entry = std::make_shared<GizmoRecord::Drawer>();
    entry->draw = std::move(drawer);
    Record().drawers.push_back(entry);
    // Weak, so a Connection that outlives the record finds nothing to lock and does nothing.
    std::weak_ptr<GizmoRecord::Drawer> weak = entry;
    return Connection([weak] {
        if (auto e = weak.lock())
            e->alive = false;
    });
}

void Gizmos::DrawAll()
{
    Record().DrawAll();
}

} // namespace engine
