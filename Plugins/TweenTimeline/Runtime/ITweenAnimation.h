#pragma once
// A child of a tween timeline: a component that makes one tween for the timeline's master
// sequence, placed on the timeline by its own delay. The members after CreateTween describe the
// child to a timeline editor; a link computes its duration from them.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture2D.h"
#include "engine/tween/Tween.h"

namespace Kestro {

class ITweenAnimation {
public:
    virtual engine::tween::TweenPtr CreateTween(bool regenerateIfExists, bool andPlay) = 0;
    virtual float Delay() const = 0;
    virtual void SetDelay(float delay) = 0;
    virtual float Duration() const = 0;
    virtual int Loops() const = 0;
    virtual bool IsValid() const = 0;
    virtual bool IsActive() const = 0;
    virtual bool IsFrom() const = 0;
    virtual bool AllowEditorCallbacks() const { return false; }
    virtual bool CallbackView() const { return false; }
    virtual std::shared_ptr<engine::Texture2D> CustomIcon() const { return nullptr; }
    virtual std::string Label() const = 0;
    virtual engine::Component& Component() = 0;
    virtual engine::tween::TweenPtr CreateEditorPreview() = 0;
    // Items may be none.
    virtual std::vector<engine::Ref<engine::Object>> Targets() const = 0;

protected:
    ~ITweenAnimation() = default;
};

} // namespace Kestro
