/*
 * Nests another timeline by playing it with a delay in front, and measures or previews it by
 * walking the children on its object. Those children may be links themselves, so Duration,
 * CreateEditorPreview and Targets recurse. To end that recursion on a cycle, they put the
 * timelines they are inside on a shared stack, which ReachesItself checks before each step down.
 */
#include "Plugins/TweenTimeline/Runtime/TweenLink.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Tweens.h"

namespace Kestro {
namespace {

// The timelines whose duration is being measured, outermost first (main thread only).
std::vector<const TweenTimeline*>& Measuring()
{
    static std::vector<const TweenTimeline*> stack;
    return stack;
}

// Pops in the destructor, so the stack stays balanced on early returns and exceptions. Copying is
// barred because a copy would pop an entry it never pushed.
struct MeasureScope {
    explicit MeasureScope(const TweenTimeline* t) { Measuring().push_back(t); }
    ~MeasureScope() { Measuring().pop_back(); }
    MeasureScope(const MeasureScope&) = delete;
    MeasureScope& operator=(const MeasureScope&) = delete;
};

} // namespace

void TweenLink::RegisterFields(engine::FieldTable<TweenLink>& table)
{
    table.Field("id", &TweenLink::id);
    table.Field("timeline", &TweenLink::timeline);
    table.Field("delay", &TweenLink::delay);
}

// The linked timeline must be set: target is dereferenced without a test, so callers check for
// null first.
bool TweenLink::ReachesItself(const char* operation) const
{
    const TweenTimeline* target = timeline.Get();
    auto own = GetComponent<TweenTimeline>();
    const auto& measuring = Measuring();
    bool cycle = target == own.Get() || target->IsBuilding()
        || std::find(measuring.begin(), measuring.end(), target) != measuring.end();
    if (cycle)
        engine::Log::Warning("TweenLink." + std::string(operation) + " on " + GetGameObject()->GetName()
            + ": the timeline of " + target->GetGameObject()->GetName() + " reaches itself through links");
    return cycle;
}

bool TweenLink::IsActive() const
{
    // An unset link counts as active; IsValid is what reports it as unusable.
    TweenTimeline* linked = timeline.Get();
    return linked == nullptr || linked->IsActiveAndEnabled();
}

std::vector<std::unique_ptr<TweenLink::IChild>> TweenLink::Children(TweenTimeline& linked)
{
    std::vector<std::unique_ptr<IChild>> children;
    for (const auto& behaviour : linked.GetGameObject()->GetComponents<engine::Behaviour>()) {
        if (!behaviour)
            continue;
        // Tested first, so a behaviour that is of both kinds is listed once. The views keep plain
        // references and must not outlive the components.
        if (auto* animation = dynamic_cast<ITweenAnimation*>(behaviour.Get()))
            children.push_back(std::make_unique<Child>(*animation));
        else if (auto* authored = dynamic_cast<engine::tween::TweenAnimation*>(behaviour.Get()))
            children.push_back(std::make_unique<DOChild>(*authored));
    }
    return children;
}

engine::tween::TweenPtr TweenLink::CreateTween(bool, bool)
{
    TweenTimeline* linked = timeline.Get();
    if (linked == nullptr || !linked->IsActiveAndEnabled() || ReachesItself("CreateTween"))
        return nullptr;
    // The delay goes in front of the nested sequence once, when this call built it; a sequence
    // that already existed keeps the delay it got then.
    bool fresh = !linked->Sequence();
    engine::tween::SequencePtr nested = linked->Play();
    if (nested && fresh)
        nested->PrependInterval(delay);
    return nested;
}

// The children run side by side, so the latest end counts: delay 1 with duration 2 and 3 loops
// ends at 7, delay 4 with duration 1 ends at 5, and the result is 7. The link's own delay is left
// out, as Delay reports it.
float TweenLink::Duration() const
{
    TweenTimeline* linked = timeline.Get();
    if (linked == nullptr)
        return 1.0f;
    if (ReachesItself("Duration"))
        return 0;
    MeasureScope scope(GetComponent<TweenTimeline>().Get());
    MeasureScope inner(linked);
    float longest = 0;
    for (const auto& child : Children(*linked))
        longest = std::max(longest, child->FullDuration());
    return longest;
}

std::string TweenLink::Label() const
{
    TweenTimeline* linked = timeline.Get();
    if (linked == nullptr)
        return "\u21aa None";
    return "\u21aa " + (id.empty() ? linked->GetGameObject()->GetName() : id);
}

engine::tween::TweenPtr TweenLink::CreateEditorPreview()
{
    auto preview = engine::tween::Tweens::Sequence();
    if (TweenTimeline* linked = timeline.Get(); linked != nullptr && !ReachesItself("CreateEditorPreview")) {
        MeasureScope scope(GetComponent<TweenTimeline>().Get());
        MeasureScope inner(linked);
        for (const auto& child : Children(*linked)) {
            if (!child->IsActiveAndValid())
                continue;
            // Inserted at 0 because each child's preview brings its own delay.
            if (engine::tween::TweenPtr t = child->CreateEditorPreview())
                preview->Insert(0, std::move(t));
        }
    }
    // Prepended last so that it shifts all the children together. An unset or cyclic link still
    // yields a preview holding just this delay.
    preview->PrependInterval(delay);
    return preview;
}

std::vector<engine::Ref<engine::Object>> TweenLink::Targets() const
{
    std::vector<engine::Ref<engine::Object>> targets;
    TweenTimeline* linked = timeline.Get();
    if (linked == nullptr || ReachesItself("Targets"))
        return targets;
    MeasureScope scope(GetComponent<TweenTimeline>().Get());
    MeasureScope inner(linked);
    for (const auto& child : Children(*linked)) {
        auto more = child->Targets();
        targets.insert(targets.end(), more.begin(), more.end());
    }
    return targets;
}

} // namespace Kestro

GC_REGISTER_COMPONENT(Kestro::TweenLink)
