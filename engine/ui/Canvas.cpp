/*
 * Finds the root canvases, fits each one's rectangle to the screen or to a camera's view, then
 * rebuilds the layout under it. This runs once a frame through the CanvasUpdates service, which a
 * canvas requests in Awake, and whenever ForceUpdateCanvases is called directly. Sorting is
 * separate: it is worked out on demand by climbing through the parent canvases.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/screen/Screen.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"

GC_REGISTER_COMPONENT(engine::ui::Canvas)

namespace engine::ui {
namespace {

// Brings the canvases up to date once a frame, after the late updates (where views write their
// values) and before anything is drawn.
class CanvasUpdates {
public:
    // The callback is static and captures nothing; the engine and hook are kept only to unregister
    // it.
    explicit CanvasUpdates(Engine& engine)
        : engine_(engine), hook_(engine.AddFrameHook(FramePhase::LateUpdate, [] { Canvas::ForceUpdateCanvases(); }))
    {
    }
    ~CanvasUpdates() { engine_.RemoveFrameHook(hook_); }
    CanvasUpdates(const CanvasUpdates&) = delete;
    CanvasUpdates& operator=(const CanvasUpdates&) = delete;

private:
    Engine& engine_;
    HookId hook_;
};

// The search begins at the parent so that a canvas cannot find itself.
const Canvas* ParentCanvas(const Canvas& canvas)
{
    Transform* parent = canvas.GetTransform().GetParent();
    if (!parent)
        return nullptr;
    auto found = parent->GetComponentInParent<Canvas>();
    return found.Get();
}

} // namespace

void Canvas::RegisterFields(FieldTable<Canvas>& table)
{
    table.Field("renderMode", &Canvas::renderMode_)
        .Field("sortingOrder", &Canvas::sortingOrder_)
        .Field("overrideSorting", &Canvas::overrideSorting_)
        .Field("worldCamera", &Canvas::worldCamera_)
        .Field("planeDistance", &Canvas::planeDistance_);
}

// The result is unused: the request is made so that the service and its frame hook exist.
void Canvas::Awake() { Engine::Current().Service<CanvasUpdates>(); }

bool Canvas::IsRootCanvas() const { return ParentCanvas(*this) == nullptr; }

// Climbs until a canvas overrides sorting or has no parent. For a child of order 9 under a root of
// order 5, the effective order is 5, or 9 if the child overrides.
const Canvas& Canvas::SortingCanvas() const
{
    const Canvas* canvas = this;
    while (!canvas->overrideSorting_) {
        const Canvas* parent = ParentCanvas(*canvas);
        if (!parent)
            break;
        canvas = parent;
    }
    return *canvas;
}

void Canvas::ForceUpdateCanvases()
{
    if (!Engine::HasCurrent())
        return;
    for (auto& canvas : FindObjectsOfType<Canvas>()) {
        if (!canvas->IsEnabled() || !canvas->IsRootCanvas())
            continue;
        // The root is sized first, because the layout rebuilt below depends on its rectangle.
        canvas->UpdateRootLayout();
        if (auto rect = canvas->GetComponent<RectTransform>())
            LayoutRebuilder::ForceRebuildLayoutImmediate(*rect);
    }
}

void Canvas::UpdateRootLayout()
{
    auto rect = GetComponent<RectTransform>();
    int width = screen::Screen::Width();
    int height = screen::Screen::Height();
    // A minimised window has no size to lay out for; the last layout stays until it has one again.
    if (!rect || width <= 0 || height <= 0)
        return;
    Vector2 screen {static_cast<float>(width), static_cast<float>(height)};
    // Without an enabled scaler the factor keeps its last value, such as one given to
    // SetScaleFactor. This comes before the world-space return, so those canvases get a factor too
    // although their rectangle is left alone.
    if (auto scaler = GetComponent<CanvasScaler>(); scaler && scaler->IsEnabled())
        scaleFactor_ = scaler->ComputeScaleFactor(screen);
    if (renderMode_ == RenderMode::WorldSpace)
        return;
    // For a 1920 x 1080 screen and a factor of 1.5, the rectangle is 1280 x 720, scaled by 1.5 and
    // centred at (960, 540).
    Vector2 size = screen / scaleFactor_;
    Vector3 world {screen.x * 0.5f, screen.y * 0.5f, 0};
    float scale = scaleFactor_;
    // In camera mode with no camera, the overlay placement computed above stands.
    if (camera::Camera* camera = worldCamera_.Get(); camera && renderMode_ == RenderMode::ScreenSpaceCamera) {
        // Height of the view at the plane's distance; the orthographic size is half of it. A 60
        // degree field of view at distance 100 gives about 115.5, so a 720 unit high canvas is
        // scaled by about 0.16 to fill it.
        float viewHeight = camera->Orthographic()
            ? camera->OrthographicSize() * 2
            : 2 * std::tan(camera->FieldOfView() * 0.5f * kDeg2Rad) * planeDistance_;
        scale = viewHeight / size.y;
        Transform& ct = camera->GetTransform();
        world = ct.Position() + ct.TransformDirection(Vector3::Forward()) * planeDistance_;
    }
    // The position was worked out in world space, but the rectangle takes it relative to its
    // parent.
    Transform* parent = GetTransform().GetParent();
    Vector3 local = parent ? parent->InverseTransformPoint(world) : world;
    rect->SetRootLayout(size, local, {scale, scale, scale});
}

} // namespace engine::ui
