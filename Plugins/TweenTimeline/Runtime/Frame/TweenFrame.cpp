/*
 * Applies a list of property values in one step when a sequence completes and puts the found
 * values back when it is rewound. CreateTween turns the entries into scopes through MakeScope and
 * hands them to the sequence's two callbacks in a shared Pass, whose flag makes opening and
 * closing alternate. Most scopes derive from StoredValueScope, which fixes the order of reading,
 * storing and writing and leaves the access to the component to its subclasses. Targets are looked
 * up again at each Open and Close, so a target of the wrong kind throws only when its scope runs,
 * not when the tween is made.
 */
#include "Plugins/TweenTimeline/Runtime/Frame/TweenFrame.h"

#include "Plugins/TweenTimeline/Runtime/KestroUtils.h"
#include "engine/camera/Camera.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace Kestro {
namespace {

using engine::Ref;
using engine::Vector3;
using engine::ui::RectTransform;
using Entry = TweenFrame::FrameProperty;

// The enum value is the index, so the names must stay in the enum's order: Fade is 4 and gives
// names[4]. A value past the table, such as 12, gives "unknown" instead of reading out of bounds.
const char* PropertyName(TweenFrame::PropertyType type)
{
    static const char* const names[] = {"None", "Position", "LocalPosition", "Scale", "Fade", "Color", "Active", "Enabled", "Pivot"};
    auto i = static_cast<std::size_t>(type);
    return i < std::size(names) ? names[i] : "unknown";
}

// The target component, or none with a warning when it was destroyed since the scope was made.
engine::Component* LiveTarget(const Entry& p)
{
    engine::Component* target = p.Target.Get();
    if (target == nullptr)
        engine::Log::Warning(std::string("TweenFrame: the target of a ") + PropertyName(p.Property)
            + " entry has been destroyed; the entry is skipped.");
    return target;
}

// A transform target: the Transform itself, or the transform of a UI rectangle's object.
engine::Transform& AsTransform(engine::Component& target)
{
    if (auto* t = dynamic_cast<engine::Transform*>(&target))
        return *t;
    if (dynamic_cast<RectTransform*>(&target))
        return target.GetTransform();
    throw InvalidCastError("TweenFrame: the target " + target.GetTypeName() + " is not a transform");
}

// The UI rectangle of a transform-like target, or none.
RectTransform* RectOf(engine::Component& target)
{
    // A target stored as a plain Transform still finds the rectangle on its object, so both ways
    // of naming a UI element behave the same in MoveScope.
    if (auto* r = dynamic_cast<RectTransform*>(&target))
        return r;
    return target.GetComponent<RectTransform>().Get();
}

// What the component scopes share: Open stores the value it finds and writes the entry's value,
// Close writes the stored one back; a target destroyed meanwhile is skipped with a warning.
template<class T> class StoredValueScope : public TweenFrame::PropertyScope {
public:
    using PropertyScope::PropertyScope;
    void Open() final
    {
        engine::Component* target = LiveTarget(*Property);
        if (!target)
            return;
        // The value must be read before the write: it is what Close restores, and relative entries
        // add to it. Every Open reads afresh, so a change made between two passes is picked up.
        start = Read(*target);
        Write(*target, OpenedValue(start), true);
    }
    void Close() final
    {
        if (engine::Component* target = LiveTarget(*Property))
            Write(*target, start, false);
    }

    // Holds the value found by the latest Open, and a value-initialised T before the first.
    T start {};

protected:
    virtual T Read(engine::Component& target) const = 0;
    // `opening`: the entry's value is being applied (else the stored one restored).
    virtual void Write(engine::Component& target, const T& value, bool opening) const = 0;
    virtual T OpenedValue(const T& found) const = 0;
};

// Moves a transform in local space, or else in world space unless the target has a UI rectangle.
// In that case the vector mixes the anchored x and y with the local z, and Read and Write must mix
// them alike or Close would restore another place. With anchored (10, 20) and local z 5, Read
// gives (10, 20, 5); a relative end value of (1, 0, 0) then writes anchored (11, 20) and z 5.
class MoveScope final : public StoredValueScope<Vector3> {
public:
    MoveScope(std::shared_ptr<const Entry> p, bool local) : StoredValueScope(std::move(p)), isLocal(local) { }
    const bool isLocal;

private:
    Vector3 OpenedValue(const Vector3& found) const override
    {
        return Property->IsRelative ? found + Property->EndValueVector3 : Property->EndValueVector3;
    }
    Vector3 Read(engine::Component& target) const override
    {
        engine::Transform& t = AsTransform(target);
        if (isLocal)
            return t.LocalPosition();
        if (RectTransform* r = RectOf(target)) {
            engine::Vector2 a = r->AnchoredPosition();
            return {a.x, a.y, t.LocalPosition().z};
        }
        return t.Position();
    }
    void Write(engine::Component& target, const Vector3& v, bool) const override
    {
        engine::Transform& t = AsTransform(target);
        if (isLocal) {
            t.SetLocalPosition(v);
            return;
        }
        if (RectTransform* r = RectOf(target)) {
            r->SetAnchoredPosition({v.x, v.y});
            // Read only after the anchored position is set, so that writing z back keeps the x and
            // y which that move produced.
            Vector3 local = t.LocalPosition();
            local.z = v.z;
            t.SetLocalPosition(local);
            return;
        }
        t.SetPosition(v);
    }
};

// A relative scale is added, not multiplied: a found scale of (1, 1, 1) with an end value of (0.5,
// 0.5, 0.5) opens at (1.5, 1.5, 1.5), while the same entry without IsRelative opens at (0.5, 0.5,
// 0.5).
class ScaleScope final : public StoredValueScope<Vector3> {
public:
    using StoredValueScope::StoredValueScope;

private:
    Vector3 OpenedValue(const Vector3& found) const override
    {
        return Property->IsRelative ? found + Property->EndValueVector3 : Property->EndValueVector3;
    }
    Vector3 Read(engine::Component& target) const override { return AsTransform(target).LocalScale(); }
    void Write(engine::Component& target, const Vector3& v, bool) const override { AsTransform(target).SetLocalScale(v); }
};

// Compares the exact dynamic type, so a class derived from CanvasGroup gives null here and ends in
// the caller's NotImplementedError. Graphics, in contrast, are matched with dynamic_cast and may
// be of a derived class.
engine::ui::CanvasGroup* ExactlyCanvasGroup(engine::Component& target)
{
    return typeid(target) == typeid(engine::ui::CanvasGroup) ? static_cast<engine::ui::CanvasGroup*>(&target) : nullptr;
}

engine::camera::Camera* ExactlyCamera(engine::Component& target)
{
    return typeid(target) == typeid(engine::camera::Camera) ? static_cast<engine::camera::Camera*>(&target) : nullptr;
}

// Sets the alpha of a graphic or a canvas group. The end value is absolute: IsRelative has no
// effect on fades. Read and Write must accept the same kinds of target, since Close can only
// restore what Open was able to read.
class FadeScope final : public StoredValueScope<float> {
public:
    using StoredValueScope::StoredValueScope;

private:
    float OpenedValue(const float&) const override { return Property->EndValueFloat; }
    float Read(engine::Component& target) const override
    {
        if (auto* g = dynamic_cast<engine::ui::Graphic*>(&target))
            return g->GetColor().a;
        if (auto* group = ExactlyCanvasGroup(target))
            return group->Alpha();
        throw NotImplementedError("TweenFrame: a Fade entry cannot fade a " + target.GetTypeName());
    }
    void Write(engine::Component& target, const float& alpha, bool) const override
    {
        if (auto* g = dynamic_cast<engine::ui::Graphic*>(&target)) {
            // The colour is fetched again on each write so that only alpha changes; a red, green
            // or blue value altered while the frame was open survives the Close.
            engine::Color c = g->GetColor();
            c.a = alpha;
            g->SetColor(c);
            return;
        }
        if (auto* group = ExactlyCanvasGroup(target)) {
            group->SetAlpha(alpha);
            return;
        }
        throw NotImplementedError("TweenFrame: a Fade entry cannot fade a " + target.GetTypeName());
    }
};

// Works on the whole colour, alpha included, so closing also undoes a change of a graphic's alpha
// made while the frame was open. For a camera the background colour is used. IsRelative is
// ignored.
class ColorScope final : public StoredValueScope<engine::Color> {
public:
    using StoredValueScope::StoredValueScope;

private:
    engine::Color OpenedValue(const engine::Color&) const override { return Property->EndValueColor; }
    engine::Color Read(engine::Component& target) const override
    {
        if (auto* g = dynamic_cast<engine::ui::Graphic*>(&target))
            return g->GetColor();
        if (auto* camera = ExactlyCamera(target))
            return camera->BackgroundColor();
        throw NotImplementedError("TweenFrame: a Color entry cannot colour a " + target.GetTypeName());
    }
    void Write(engine::Component& target, const engine::Color& color, bool) const override
    {
        if (auto* g = dynamic_cast<engine::ui::Graphic*>(&target)) {
            g->SetColor(color);
            return;
        }
        if (auto* camera = ExactlyCamera(target)) {
            camera->SetBackgroundColor(color);
            return;
        }
        throw NotImplementedError("TweenFrame: a Color entry cannot colour a " + target.GetTypeName());
    }
};

// Acts on TargetGameObject rather than on Target, so it cannot use StoredValueScope, whose Read
// and Write take a component. It follows the same order by hand: look up, store, write.
class ActiveScope final : public TweenFrame::PropertyScope {
public:
    using PropertyScope::PropertyScope;
    void Open() override
    {
        engine::GameObject* object = Live();
        if (!object)
            return;
        start = object->ActiveSelf();
        object->SetActive(Property->OptionalBool);
    }
    void Close() override
    {
        if (engine::GameObject* object = Live())
            object->SetActive(start);
    }
    bool start = false;

private:
    engine::GameObject* Live() const
    {
        engine::GameObject* object = Property->TargetGameObject.Get();
        if (object == nullptr)
            engine::Log::Warning("TweenFrame: the object of an Active entry has been destroyed; the entry is skipped.");
        return object;
    }
};

class EnabledScope final : public StoredValueScope<bool> {
public:
    using StoredValueScope::StoredValueScope;

private:
    bool OpenedValue(const bool&) const override { return Property->OptionalBool; }
    bool Read(engine::Component& target) const override { return AsBehaviour(target).IsEnabled(); }
    void Write(engine::Component& target, const bool& enabled, bool) const override
    {
        AsBehaviour(target).SetEnabled(enabled);
    }
    // Only components derived from Behaviour pass; another kind throws out of Open before anything
    // has been stored or written.
    static engine::Behaviour& AsBehaviour(engine::Component& target)
    {
        if (auto* b = dynamic_cast<engine::Behaviour*>(&target))
            return *b;
        throw InvalidCastError("TweenFrame: the target " + target.GetTypeName() + " is not a behaviour");
    }
};

class PivotScope final : public StoredValueScope<engine::Vector2> {
public:
    using StoredValueScope::StoredValueScope;

private:
    engine::Vector2 OpenedValue(const engine::Vector2&) const override { return Property->EndValueVector2; }
    engine::Vector2 Read(engine::Component& target) const override { return AsRect(target).Pivot(); }
    // Opening moves the pivot and keeps the world position; closing puts back only the pivot.
    void Write(engine::Component& target, const engine::Vector2& pivot, bool opening) const override
    {
        if (opening)
            TweenFrame::SetPivot(AsRect(target), pivot);
        else
            AsRect(target).SetPivot(pivot);
    }
    // Accepts the rectangle itself or a Transform whose object has one. Another kind of component
    // throws, even when its object does carry a rectangle, which is stricter than RectOf.
    static RectTransform& AsRect(engine::Component& target)
    {
        if (RectTransform* r = dynamic_cast<RectTransform*>(&target))
            return *r;
        if (dynamic_cast<engine::Transform*>(&target))
            if (RectTransform* r = target.GetComponent<RectTransform>().Get())
                return *r;
        throw InvalidCastError("TweenFrame: the target " + target.GetTypeName() + " is not a UI rectangle");
    }
};

} // namespace

void TweenFrame::RegisterFields(engine::FieldTable<TweenFrame>& table)
{
    table.Field("id", &TweenFrame::id);
    table.Field("delay", &TweenFrame::delay);
}

void TweenFrame::SetPivot(RectTransform& rect, engine::Vector2 newPivot)
{
    engine::Transform& t = rect.GetTransform();
    // Taken before the pivot changes and written back after it, because setting the pivot may move
    // the transform. Without a parent rectangle it goes back unaltered.
    Vector3 p = t.Position();
    if (rect.ParentRect() != nullptr) {
        engine::Vector2 size = rect.Size();
        engine::Vector2 pivot = rect.Pivot();
        Vector3 s = t.LossyScale();
        Vector3 d {size.x * (pivot.x - newPivot.x) * s.x, size.y * (pivot.y - newPivot.y) * s.y, 0};
        // The vector transform: the rectangle's rotation and scale applied to d.
        p += t.TransformPoint(d) - t.TransformPoint(Vector3::Zero());
    }
    rect.SetPivot(newPivot);
    t.SetPosition(p);
}

// Returns null for an entry with nothing to do, either without a target or of type None, and
// CreateTween leaves it out of the pass. The scope shares ownership of the entry and reads its
// values when it opens, so edits made to the entry after this call still take effect.
std::unique_ptr<TweenFrame::PropertyScope> TweenFrame::MakeScope(const std::shared_ptr<FrameProperty>& entry) const
{
    if (!entry->Target)
        return nullptr;
    switch (entry->Property) {
    case PropertyType::None:
        return nullptr;
    case PropertyType::Position:
        return std::make_unique<MoveScope>(entry, false);
    case PropertyType::LocalPosition:
        return std::make_unique<MoveScope>(entry, true);
    case PropertyType::Scale:
        return std::make_unique<ScaleScope>(entry);
    case PropertyType::Fade:
        return std::make_unique<FadeScope>(entry);
    case PropertyType::Color:
        return std::make_unique<ColorScope>(entry);
    case PropertyType::Active:
        return std::make_unique<ActiveScope>(entry);
    case PropertyType::Enabled:
        return std::make_unique<EnabledScope>(entry);
    case PropertyType::Pivot:
        return std::make_unique<PivotScope>(entry);
    }
    // Reached only by a value outside the enum, since each named case returns. This one is thrown
    // while the tween is being made, not when it completes.
    throw NotImplementedError("TweenFrame: property type " + std::to_string(static_cast<int>(entry->Property)));
}

// Returns the active tween unchanged unless regeneration is asked for; otherwise kills it and
// builds a new one. The unnamed second parameter is ignored: the sequence is neither played nor
// paused here.
engine::tween::TweenPtr TweenFrame::CreateTween(bool regenerateIfExists, bool)
{
    if (tween && tween->IsActive()) {
        if (!regenerateIfExists)
            return tween;
        tween->Kill();
    }
    tween = engine::tween::Tweens::Sequence();
    tween->SetDelay(delay);

    // State common to both callbacks. Each holds a shared_ptr to it, so the scopes and their
    // stored values live as long as the sequence keeps its callbacks, and a regenerated tween
    // starts with a fresh, closed pass.
    struct Pass {
        std::vector<std::unique_ptr<PropertyScope>> scopes;
        bool open = false;
    };
    auto pass = std::make_shared<Pass>();
    for (std::size_t i = 0; i < properties.size(); ++i) {
        if (!properties[i]) {
            engine::Log::Warning("TweenFrame on " + GetGameObject()->GetName() + ": property slot " + std::to_string(i)
                + " is empty and is skipped.");
            continue;
        }
        if (auto scope = MakeScope(properties[i]))
            pass->scopes.push_back(std::move(scope));
    }
    tween->OnComplete([pass] {
        // A second completion without a rewind must not open again: if a fade found alpha 1 and
        // wrote 0, reopening would store 0 as the start value and the 1 would be lost.
        if (pass->open)
            return;
        pass->open = true;
        for (auto& scope : pass->scopes)
            scope->Open();
    });
    tween->OnRewind([pass] {
        // A rewind before the first completion has nothing to restore; closing then would write
        // the scopes' default start values into the targets. Once closed, the pass can open again.
        if (!pass->open)
            return;
        pass->open = false;
        for (auto& scope : pass->scopes)
            scope->Close();
    });
    return tween;
}

std::shared_ptr<engine::Texture2D> TweenFrame::CustomIcon() const
{
    // The cache behind this call is keyed by the text, so all frames share one icon texture while
    // it lives.
    return KestroUtils::ImageFromString(ICON_FRAME);
}

// Gives exactly one item per slot, in slot order, with an empty reference for an empty slot or a
// destroyed target, so an index here matches the index in properties.
std::vector<Ref<engine::Object>> TweenFrame::Targets() const
{
    std::vector<Ref<engine::Object>> targets;
    for (const auto& entry : properties) {
        if (!entry) {
            targets.emplace_back();
            continue;
        }
        if (entry->Property == PropertyType::Active)
            targets.emplace_back(entry->TargetGameObject.Get());
        else
            targets.emplace_back(entry->Target.Get());
    }
    return targets;
}

} // namespace Kestro

GC_REGISTER_COMPONENT(Kestro::TweenFrame)
