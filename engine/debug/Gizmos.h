#pragma once
// Debug-shape drawing: a colour and wire boxes and lines in world space. A headless engine has no
// viewport, so the shapes are recorded per engine for whoever shows them (tests read the record).
//
// The editor pass: on an editor platform, each frame's render phase clears the record and calls
// every drawer added with AddDrawer, so the record holds that frame's shapes. Elsewhere drawers are
// never called. A drawer ends with its Connection.
#include <functional>
#include <vector>

#include "engine/core/Connection.h"

#include "engine/core/Engine.h"
#include "engine/core/Math.h"

namespace engine {

struct GizmoShape {
    enum class Kind { WireCube, Line };
    Kind kind;
    Color color;
    // WireCube: centre and size; Line: from and to.
    Vector3 a;
    Vector3 b;
};

class Gizmos {
public:
    static void SetColor(Color color);
    static Color GetColor();
    static void DrawWireCube(Vector3 center, Vector3 size);
    static void DrawLine(Vector3 from, Vector3 to);

    // The shapes drawn since the last Clear, in order.
    static const std::vector<GizmoShape>& Recorded();
    static void Clear();

    [[nodiscard]] static Connection AddDrawer(std::function<void()> drawer);
    // The editor pass by hand (what the render phase does on an editor platform).
    static void DrawAll();
};

} // namespace engine
