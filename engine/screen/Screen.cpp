/*
 * Holds the simulated screen of one engine and answers the static screen calls from it. Each
 * static call looks up the current engine's state and, when no engine runs, reads the desktop
 * preset or does nothing. A resolution request waits in the state while a hook in the input phase
 * counts frames down, then replaces size and mode together. A window resize skips that wait.
 */
#include "engine/screen/Screen.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/screen/detail/ScreenState.h"

namespace engine::screen {
namespace detail {

ScreenState::ScreenState(Engine& engine) : engine_(engine)
{
    Configure(DisplayModel::FromDeploymentSettings());
    hook_ = engine_.AddFrameHook(FramePhase::Input, [this] { Settle(); });
}

ScreenState::~ScreenState() { engine_.RemoveFrameHook(hook_); }

void ScreenState::Configure(const DisplayModel& m)
{
    model = m;
    width = m.fullScreen ? m.native.width : m.windowWidth;
    height = m.fullScreen ? m.native.height : m.windowHeight;
    fullScreen = m.fullScreen;
    // A request made under the old model must not land on the new one. The frame counter can stay
    // stale, since it is read only while a request is pending. The target frame rate survives a
    // new model.
    pending.reset();
}

void ScreenState::Request(ResolutionRequest request)
{
    if (request.width <= 0 || request.height <= 0) {
        Log::Warning("Screen.SetResolution: " + std::to_string(request.width) + "x" + std::to_string(request.height)
            + " is not a size a display can take; the request is ignored.");
        return;
    }
    if (model.settleFrames == 0) {
        pending.reset();
        Apply(request);
        return;
    }
    pending = request;
    // A later request restarts the full wait. With settleFrames = 2, the first hook run lowers the
    // counter to 1 and returns; the second reaches 0 and applies the request.
    framesLeft_ = model.settleFrames;
}

void ScreenState::Resize(int w, int h)
{
    // A pending request is kept, so it can still replace this size once it settles.
    width = std::max(w, 0);
    height = std::max(h, 0);
}

void ScreenState::Settle()
{
    if (!pending || model.settleFrames == DisplayModel::kNeverSettles)
        return;
    if (--framesLeft_ > 0)
        return;
    // Copied out first, because the reset destroys the value inside the optional.
    ResolutionRequest request = *pending;
    pending.reset();
    Apply(request);
}

void ScreenState::Apply(const ResolutionRequest& request)
{
    width = request.width;
    height = request.height;
    fullScreen = request.fullScreen;
}

Rect ScreenState::SafeArea() const
{
    // The insets are in pixels of the native panel, so at any other size, a swapped orientation
    // included, the whole screen counts as usable.
    if (width != model.native.width || height != model.native.height)
        return {0, 0, static_cast<float>(width), static_cast<float>(height)};
    const SafeAreaInsets& in = model.insets;
    float w = static_cast<float>(std::max(width - in.left - in.right, 0));
    float h = static_cast<float>(std::max(height - in.top - in.bottom, 0));
    // The origin is at the bottom left, so the bottom inset becomes y. A 1080x1920 panel with
    // insets top 60 and bottom 30 gives (0, 30, 1080, 1830).
    return {static_cast<float>(in.left), static_cast<float>(in.bottom), w, h};
}

} // namespace detail

namespace {

detail::ScreenState* State()
{
    return Engine::HasCurrent() ? &Engine::Current().Service<detail::ScreenState>() : nullptr;
}

const DisplayModel& FallbackModel()
{
    // Static, because Model() hands out a reference that must outlive the call.
    static const DisplayModel model = DisplayModel::Preset("desktop");
    return model;
}

} // namespace

int Screen::Width()
{
    auto* s = State();
    return s ? s->width : FallbackModel().windowWidth;
}

int Screen::Height()
{
    auto* s = State();
    return s ? s->height : FallbackModel().windowHeight;
}

bool Screen::FullScreen()
{
    auto* s = State();
    return s ? s->fullScreen : FallbackModel().fullScreen;
}

Rect Screen::SafeArea()
{
    if (auto* s = State())
        return s->SafeArea();
    return {0, 0, static_cast<float>(Width()), static_cast<float>(Height())};
}

Resolution Screen::CurrentResolution() { return Model().native; }

std::vector<Resolution> Screen::Resolutions() { return Model().modes; }

void Screen::SetResolution(int width, int height, bool fullScreen)
{
    if (auto* s = State())
        s->Request({width, height, fullScreen});
}

std::optional<ResolutionRequest> Screen::PendingRequest()
{
    auto* s = State();
    return s ? s->pending : std::nullopt;
}

int Screen::TargetFrameRate()
{
    auto* s = State();
    return s ? s->targetFrameRate : -1;
}

void Screen::SetTargetFrameRate(int frameRate)
{
    // Zero and negative rates are all stored as -1, so readers have one value to test for the
    // platform's choice.
    if (auto* s = State())
        s->targetFrameRate = frameRate <= 0 ? -1 : frameRate;
}

void Screen::Configure(const DisplayModel& model)
{
    if (auto* s = State())
        s->Configure(model);
}

const DisplayModel& Screen::Model()
{
    auto* s = State();
    return s ? s->model : FallbackModel();
}

void Screen::ResizeWindow(int width, int height)
{
    if (auto* s = State())
        s->Resize(width, height);
}

} // namespace engine::screen
