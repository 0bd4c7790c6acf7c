#include "engine/debug/Gizmos.h"

namespace engine {
namespace {

struct GizmoRecord {
    explicit GizmoRecord(Engine&) { }
    Color color = Color::White();
    std::vector<GizmoShape> shapes;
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
    return Record().shapes;
}

void Gizmos::Clear()
{
    Record().shapes.clear();
}

} // namespace engine
