#pragma once
// The timeline demo: plays its timeline looping for ever and logs each time its callback child
// fires; in play, R restarts the sequence (its delay included) and space pauses or resumes it.
#include "Plugins/TweenTimeline/Runtime/TweenCallback.h"
#include "Plugins/TweenTimeline/Runtime/TweenTimeline.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Connection.h"
#include "engine/core/Ref.h"

namespace engine {
template<class T> class FieldTable;
}

namespace Kestro::Sample {

class TimelineTest : public engine::Behaviour {
public:
    engine::Ref<TweenTimeline> timeline;
    engine::Ref<TweenCallback> callback;

    static void RegisterFields(engine::FieldTable<TimelineTest>& table);

protected:
    void Start() override;
    void Update() override;

private:
    // Ends with the component, so a callback firing later logs nothing on its behalf.
    engine::Connection callbackConnection_;
};

} // namespace Kestro::Sample
