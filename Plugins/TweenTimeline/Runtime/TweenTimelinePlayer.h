#pragma once
// Plays the timeline of its object each time it is enabled, with the given loop count.
#include "Plugins/TweenTimeline/Runtime/TweenTimeline.h"
#include "engine/core/ComponentRegistry.h"

namespace Kestro {

class TweenTimelinePlayer : public engine::Behaviour {
public:
    bool playOnEnable = true;
    int loops = 1;
    engine::Ref<TweenTimeline> timeline;

    static void RegisterFields(engine::FieldTable<TweenTimelinePlayer>& table);

protected:
    void Awake() override;
    void OnEnable() override;
};

} // namespace Kestro
