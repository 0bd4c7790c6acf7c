#pragma once
// Per-engine state behind Screen: the model, the screen as it is, the pending request and the frame
// hook that settles it.
#include <optional>

#include "engine/core/Engine.h"
#include "engine/screen/Screen.h"

namespace engine::screen::detail {

class ScreenState {
public:
    explicit ScreenState(Engine& engine);
    ~ScreenState();
    ScreenState(const ScreenState&) = delete;
    ScreenState& operator=(const ScreenState&) = delete;

    void Configure(const DisplayModel& model);
    void Request(ResolutionRequest request);
    void Resize(int width, int height);
    Rect SafeArea() const;

    DisplayModel model;
    int width = 0;
    int height = 0;
    bool fullScreen = false;
    int targetFrameRate = -1;
    std::optional<ResolutionRequest> pending;

private:
    void Settle();
    void Apply(const ResolutionRequest& request);

    Engine& engine_;
    HookId hook_ = 0;
    int framesLeft_ = 0;
};

} // namespace engine::screen::detail
