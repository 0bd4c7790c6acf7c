/*
 * Builds a sequence that raises the component's event after its delay, and a preview with the same
 * timing that raises nothing.
 */
#include "Plugins/TweenTimeline/Runtime/TweenCallback.h"

#include "engine/tween/Tweens.h"

namespace Kestro {

void TweenCallback::RegisterFields(engine::FieldTable<TweenCallback>& table)
{
    table.Field("id", &TweenCallback::id);
    table.Field("delay", &TweenCallback::delay);
}

engine::tween::TweenPtr TweenCallback::CreateTween(bool regenerateIfExists, bool andPlay)
{
    if (tween && tween->IsActive()) {
        if (!regenerateIfExists)
            return tween;
        tween->Kill();
    }
    tween = nullptr;
    auto made = engine::tween::Tweens::Sequence();
    // The sequence may outlive the component, so the callback holds a Ref and does nothing once
    // the component is gone.
    engine::Ref<TweenCallback> self(this);
    made->InsertCallback(delay, [self] {
        if (TweenCallback* callback = self.Get())
            callback->onCallback.Invoke();
    });
    if (andPlay)
        made->Play();
    else
        made->Pause();
    tween = made;
    return made;
}

engine::tween::TweenPtr TweenCallback::CreateEditorPreview()
{
    auto preview = engine::tween::Tweens::Sequence();
    // An empty callback marks the time, so previewing never runs the listeners.
    preview->InsertCallback(delay, [] { });
    return preview;
}

} // namespace Kestro

GC_REGISTER_COMPONENT(Kestro::TweenCallback)
