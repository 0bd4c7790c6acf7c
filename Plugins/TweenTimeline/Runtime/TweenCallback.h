/*
 * Declares a timeline child with no length of its own: it reports a delay and an event, and
 * CreateTween joins the two in a sequence.
 */
#pragma once
// A timeline child that raises its event at its time on the timeline.
#include <string>

#include "Plugins/TweenTimeline/Runtime/ITweenAnimation.h"
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Event.h"
#include "engine/tween/Sequence.h"

namespace Kestro {

class TweenCallback : public engine::Behaviour, public ITweenAnimation {
public:
    std::string id;
    float delay = 0;
    engine::Event<> onCallback;
    // The sequence last made by CreateTween, kept so that a later call can return or kill it.
    // Previews are not stored here.
    engine::tween::SequencePtr tween;

    static void RegisterFields(engine::FieldTable<TweenCallback>& table);

    engine::tween::TweenPtr CreateTween(bool regenerateIfExists, bool andPlay) override;
    float Delay() const override { return delay; }
    void SetDelay(float value) override { delay = value; }
    // With zero duration and no loops, a link measuring this child gets just its delay: a delay of
    // 2 gives a full duration of 2.
    float Duration() const override { return 0; }
    int Loops() const override { return 0; }
    bool IsValid() const override { return true; }
    bool IsActive() const override { return true; }
    bool IsFrom() const override { return false; }
    bool CallbackView() const override { return true; }
    std::string Label() const override { return id.empty() ? "<i>Callback</i>" : id; }
    engine::Component& Component() override { return *this; }
    engine::tween::TweenPtr CreateEditorPreview() override;
    std::vector<engine::Ref<engine::Object>> Targets() const override { return {}; }
};

} // namespace Kestro
