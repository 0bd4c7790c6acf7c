/*
 * Turns each input call into handler calls on objects in the scene. A raycast finds the topmost
 * graphic at the point, a walk up its parents finds the object that takes the event, and the
 * enabled handlers on that object run. PointerDown stores the pressed object and the click target,
 * which PointerUp needs for a click and then clears; it also sets the selection, which the
 * keyboard calls go to. Enabled systems keep themselves in one shared list, from which Current
 * picks.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <limits>

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScreenRect.h"

GC_REGISTER_COMPONENT(engine::ui::EventSystem)

namespace engine::ui {
namespace {

// A function-local static is built on the first call, so the list exists however early the first
// system is enabled.
std::vector<Ref<EventSystem>>& EnabledSystems()
{
    static std::vector<Ref<EventSystem>> systems;
    return systems;
}

// Calls `call` on every enabled handler of type H on `object`; true when there was one.
template<class H, class F> bool ExecuteOn(GameObject& object, F&& call)
{
    bool handled = false;
    for (auto& component : object.GetComponents<Component>()) {
        auto* handler = dynamic_cast<H*>(component.Get());
        if (!handler)
            continue;
        // A component that is not a Behaviour has no enabled state here, so it is called whenever
        // it implements H.
        if (auto* behaviour = dynamic_cast<Behaviour*>(component.Get()); behaviour && !behaviour->IsActiveAndEnabled())
            continue;
        call(*handler);
        handled = true;
    }
    return handled;
}

// The first object from `start` upwards that takes H; none when none does.
template<class H> Ref<GameObject> HandlerObject(GameObject* start)
{
    // A null start skips the loop and gives none, so callers can pass the hit of a raycast over
    // empty space unchecked.
    for (GameObject* go = start; go;) {
        bool takes = false;
        for (auto& component : go->GetComponents<Component>()) {
            auto* behaviour = dynamic_cast<Behaviour*>(component.Get());
            if (dynamic_cast<H*>(component.Get()) && (!behaviour || behaviour->IsActiveAndEnabled()))
                takes = true;
        }
        if (takes)
            return Ref<GameObject>(go);
        Transform* parent = go->GetTransform().GetParent();
        go = parent ? parent->GetGameObject().Get() : nullptr;
    }
    return {};
}

// Serves only the nearest object that takes H; its parents do not hear the event. The object is
// returned so that PointerDown can remember who took the press.
template<class H, class F> Ref<GameObject> ExecuteHierarchy(GameObject* start, F&& call)
{
    Ref<GameObject> target = HandlerObject<H>(start);
    if (target)
        ExecuteOn<H>(*target, call);
    return target;
}

// The edges count as inside, so a point on the border shared by two rectangles hits both and
// RaycastTop's ordering decides. A rectangle without a screen box is never hit.
bool HitsPoint(const RectTransform& rect, Vector2 point)
{
    const std::optional<Rect> box = ScreenRectOf(rect);
    return box && point.x >= box->XMin() && point.x <= box->XMax() && point.y >= box->YMin()
        && point.y <= box->YMax();
}

// Lists `start` first and the root last; empty for a null start, which PointerMove relies on to
// exit everything when nothing is hit.
std::vector<Ref<GameObject>> Chain(GameObject* start)
{
    std::vector<Ref<GameObject>> chain;
    for (GameObject* go = start; go;) {
        chain.emplace_back(go);
        Transform* parent = go->GetTransform().GetParent();
        go = parent ? parent->GetGameObject().Get() : nullptr;
    }
    return chain;
}

bool InChain(const std::vector<Ref<GameObject>>& chain, const Ref<GameObject>& object)
{
    return std::find(chain.begin(), chain.end(), object) != chain.end();
}

} // namespace

Ref<EventSystem> EventSystem::Current()
{
    for (auto& system : EnabledSystems())
        if (system && system->IsActiveAndEnabled())
            return system;
    return {};
}

// Appending keeps the list in the order of enabling, which is the order Current searches.
void EventSystem::OnEnable() { EnabledSystems().emplace_back(this); }

void EventSystem::OnDisable()
{
    auto& systems = EnabledSystems();
    // Entries whose system no longer exists are dropped in the same sweep, so they do not pile up.
    systems.erase(std::remove_if(systems.begin(), systems.end(),
                      [this](const Ref<EventSystem>& s) { return !s || s.Get() == this; }),
        systems.end());
}

Ref<GameObject> EventSystem::RaycastTop(Vector2 point)
{
    Ref<GameObject> best;
    // Starting at the lowest int lets the first hit win whatever its order, negative ones
    // included. With hits of order 0, 5, 5 and 2 in tree order, the third one is returned.
    int bestOrder = std::numeric_limits<int>::min();
    // FindObjectsOfType walks in tree order, which is draw order: a later equal-order hit is on top.
    for (auto& graphic : FindObjectsOfType<Graphic>()) {
        if (!graphic->IsActiveAndEnabled() || !graphic->RaycastTarget())
            continue;
        auto rect = graphic->GetComponent<RectTransform>();
        GameObject& go = *graphic->GetGameObject();
        if (!rect || !CanvasGroup::GroupsBlockRaycasts(go) || !HitsPoint(*rect, point))
            continue;
        int order = graphic->GetComponentInParent<Canvas>()->EffectiveSortingOrder();
        if (order >= bestOrder) {
            bestOrder = order;
            best = Ref<GameObject>(&go);
        }
    }
    return best;
}

void EventSystem::PointerMove(Vector2 position)
{
    if (!Accepts())
        return;
    Ref<GameObject> hit = RaycastTop(position);
    std::vector<Ref<GameObject>> chain = Chain(hit.Get());
    PointerEventData data {position, {}, pressed_, hit};
    // Only the difference between the two chains is told. Going from hovered {A, Panel, Root} to
    // {B, Panel, Root}, A hears the exit, then B the enter, and Panel and Root hear nothing.
    for (auto& old : hovered_)
        if (old && !InChain(chain, old))
            ExecuteOn<IPointerExitHandler>(*old, [&](IPointerExitHandler& h) { h.OnPointerExit(data); });
    for (auto& now : chain)
        if (now && !InChain(hovered_, now))
            ExecuteOn<IPointerEnterHandler>(*now, [&](IPointerEnterHandler& h) { h.OnPointerEnter(data); });
    // Replaced only after both loops, because the enter loop still compares against the old chain.
    hovered_ = std::move(chain);
}

void EventSystem::PointerDown(Vector2 position)
{
    if (!Accepts())
        return;
    Ref<GameObject> hit = RaycastTop(position);
    // The pressed object is left empty here: who takes the press is known only once the handlers
    // have run.
    PointerEventData data {position, {}, {}, hit};
    pressed_ = ExecuteHierarchy<IPointerDownHandler>(hit.Get(), [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
    // Looked up separately because the click may belong to another object: a child can take the
    // pointer-down while its parent takes the click.
    clickTarget_ = HandlerObject<IPointerClickHandler>(hit.Get());
    // With no taker for the pointer-down, the click target counts as pressed, so it still gets the
    // matching pointer-up.
    if (!pressed_)
        pressed_ = clickTarget_;
    // A press that finds no click handler leaves the selection as it was.
    selected_ = clickTarget_ ? clickTarget_ : selected_;
}

void EventSystem::PointerUp(Vector2 position)
{
    if (!Accepts())
        return;
    Ref<GameObject> hit = RaycastTop(position);
    PointerEventData data {position, {}, pressed_, hit};
    if (pressed_)
        ExecuteOn<IPointerUpHandler>(*pressed_, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    // The release must lead to the same click handler as the press: sliding off the object cancels
    // the click, while moving between two children of it does not. Without the first test, none on
    // both sides would compare equal and be dereferenced.
    if (clickTarget_ && HandlerObject<IPointerClickHandler>(hit.Get()) == clickTarget_)
        ExecuteOn<IPointerClickHandler>(*clickTarget_, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    // Cleared whether or not a click happened, so a second release without a press reaches no
    // handler.
    pressed_ = {};
    clickTarget_ = {};
}

void EventSystem::Click(Vector2 position)
{
    // The move comes first so that the object has heard its enter before the press. Each step
    // casts its own ray, so a handler that moves or hides objects affects the next step.
    PointerMove(position);
    PointerDown(position);
    PointerUp(position);
}

void EventSystem::Scroll(Vector2 position, Vector2 delta)
{
    if (!Accepts())
        return;
    Ref<GameObject> hit = RaycastTop(position);
    PointerEventData data {position, delta, {}, hit};
    // Climbs from the hit object, so an ancestor that handles scrolling gets the event even when
    // the pointer is over one of its children.
    ExecuteHierarchy<IScrollHandler>(hit.Get(), [&](IScrollHandler& h) { h.OnScroll(data); });
}

void EventSystem::Submit()
{
    if (!Accepts() || !selected_)
        return;
    // Only the selected object itself is tried; unlike the pointer events, this does not climb to
    // its parents.
    ExecuteOn<ISubmitHandler>(*selected_, [](ISubmitHandler& h) { h.OnSubmit(); });
}

void EventSystem::TypeText(const std::string& text)
{
    if (!Accepts() || !selected_)
        return;
    ExecuteOn<ITextInputHandler>(*selected_, [&](ITextInputHandler& h) { h.OnTextInput(text); });
}

void EventSystem::DeleteBackward()
{
    if (!Accepts() || !selected_)
        return;
    ExecuteOn<ITextInputHandler>(*selected_, [](ITextInputHandler& h) { h.OnDeleteBackward(); });
}

} // namespace engine::ui
