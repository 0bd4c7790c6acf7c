/*
 * Connects authored lists of attribute setters to game values, either by direct Set calls or
 * through a Binder that polls. Initialize turns the lists into lookup maps, and NewBinder makes
 * the Binder, which has to exist before a Bind call can succeed. A value binding delivers the
 * current value once and appends a poller to the update chain, which UpdateBinder runs on each
 * pass. A child binder is one more entry in its parent's update and dispose chains. Disposal
 * detaches a binder from its component and its parent, empties the update chain and then runs the
 * dispose chain, children included.
 */
#include "ScriptsGameCore/Components/AttributeBinderComponent.h"

#include "ScriptsGameCore/Components/AnimatorStateAttributeSetter.h"
#include "ScriptsGameCore/Components/ButtonAttributeSetter.h"
#include "ScriptsGameCore/Components/CanvasGroupAttributeSetter.h"
#include "ScriptsGameCore/Components/ImageAttributeSetter.h"
#include "ScriptsGameCore/Components/LegacyAnimationAttributeSetter.h"
#include "ScriptsGameCore/Components/LocalizeStringEventAttributeSetter.h"
#include "ScriptsGameCore/Components/RichTextAttributeSetter.h"
#include "ScriptsGameCore/Components/ScrollbarAttributeSetter.h"
#include "ScriptsGameCore/Components/SliderAttributeSetter.h"
#include "ScriptsGameCore/Components/StateSwitcherAttributeSetter.h"
#include "ScriptsGameCore/Components/StateToggleAttributeSetter.h"
#include "ScriptsGameCore/Components/TextAttributeSetter.h"
#include "ScriptsGameCore/Components/ToggleAttributeSetter.h"
#include "ScriptsGameCore/Components/TransformAttributeSetter.h"
#include "ScriptsGameCore/Components/TweenAnimationAttributeSetter.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/RecordRegistry.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"

namespace GameCore {
namespace {

using Callback = BinderChain::Callback;

// Writes the getter's value through the setter whenever it differs from the last one written.
template<class T> class SetterPoller final : public Callback {
public:
    // `first` is the value BindAttribute has just written, so the first pass does not write it a
    // second time.
    SetterPoller(std::function<T()> getter, T first, std::shared_ptr<IAttributeSetter> setter)
        : getter_(std::move(getter)), last_(std::move(first)), setter_(std::move(setter))
    {
    }
    void Run() override
    {
        T now = getter_();
        if (now == last_)
            return;
        // Recorded before the write, so if the setter throws, the next pass does not try the same
        // value again.
        last_ = std::move(now);
        setter_->Set(last_);
    }

private:
    std::function<T()> getter_;
    T last_;
    std::shared_ptr<IAttributeSetter> setter_;
};

// Reports (old, new) to the handler whenever the getter's value differs from the last one.
template<class T> class HandlerPoller final : public Callback {
public:
    HandlerPoller(std::function<T()> getter, T first, std::function<void(const T&, const T&)> onValueChanged)
        : getter_(std::move(getter)), last_(std::move(first)), onValueChanged_(std::move(onValueChanged))
    {
    }
    void Run() override
    {
        T now = getter_();
        if (now == last_)
            return;
        // `now` is copied, not moved, because the handler still needs it. On a change from 3 to 5,
        // last_ is already 5 when the handler gets (3, 5).
        T old = std::exchange(last_, now);
        onValueChanged_(old, now);
    }

private:
    std::function<T()> getter_;
    T last_;
    std::function<void(const T&, const T&)> onValueChanged_;
};

// Keeps no last value: the decision rests wholly on the dirty test, so the update runs on each
// pass for as long as that test gives true. Nothing here resets the condition; the caller's
// functions have to do that.
class DataPoller final : public Callback {
public:
    DataPoller(std::function<bool()> dirty, std::function<void()> update)
        : dirty_(std::move(dirty)), update_(std::move(update))
    {
    }
    void Run() override
    {
        if (dirty_())
            update_();
    }

private:
    std::function<bool()> dirty_;
    std::function<void()> update_;
};

// Lets a plain function sit in a chain. Run calls it without a check, and calling an empty
// std::function throws, so code that makes one of these must pass a real function, as OnUnbind
// ensures.
class FunctionCallback final : public Callback {
public:
    explicit FunctionCallback(std::function<void()> function) : function_(std::move(function)) { }
    void Run() override { function_(); }

private:
    std::function<void()> function_;
};

// The strong pointer makes the parent's chain a co-owner of the child binder. The child's link
// back to its parent is weak, so the two do not keep each other alive.
class ChildUpdate final : public Callback {
public:
    explicit ChildUpdate(AttributeBinderComponent::BinderPtr child) : child_(std::move(child)) { }
    void Run() override { child_->Update(); }

private:
    AttributeBinderComponent::BinderPtr child_;
};

// Takes the child down with its parent. It must call DisposedByParent, not Dispose, because it
// runs from inside the parent's own dispose chain.
class ChildDisposal final : public Callback {
public:
    explicit ChildDisposal(AttributeBinderComponent::BinderPtr child) : child_(std::move(child)) { }
    void Run() override { child_->DisposedByParent(); }

private:
    AttributeBinderComponent::BinderPtr child_;
};

// Indexed by the numeric value of Kind with no range check, so a new kind needs a name here at the
// matching position.
const char* KindName(int kind)
{
    static const char* const names[] = {"text", "integer", "float", "boolean"};
    return names[kind];
}

// Builds the lookup by name. Entries without a setter or a name are left out, and of two entries
// with the same name the later one wins. `has` turns true only if some entry was usable; while it
// is false, FindAt gives nothing for this kind either.
template<class Refs>
void Fill(const Refs& list, std::unordered_map<std::string, std::shared_ptr<IAttributeSetter>>& map, bool& has)
{
    if (list.empty())
        return;
    map.reserve(list.size());
    for (const auto& entry : list) {
        if (entry.setter && !entry.name.empty())
            map[entry.name] = entry.setter;
    }
    has = !map.empty();
}

// Positions are those of the authored list, so entries that Fill left out still count and later
// ones do not shift. The negative test must precede the cast to an unsigned type.
template<class Refs> IAttributeSetter* SetterAt(const Refs& list, std::int32_t index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        return nullptr;
    return list[static_cast<std::size_t>(index)].setter.get();
}

} // namespace

AttributeBinderComponent::~AttributeBinderComponent()
{
    // A component destroyed without its destruction hook (it never woke) still leaves its parent
    // binder with no registration naming its binder.
    DisposeBinder();
}

// NewBinder may have initialized the component before it woke, in which case the maps are already
// filled.
void AttributeBinderComponent::Awake()
{
    if (!_isInitialized)
        Initialize();
}

void AttributeBinderComponent::OnDestroy() { DisposeBinder(); }

// Reached from Awake or from NewBinder, whichever comes first. The maps are a snapshot: a later
// change to an authored list does not reach lookups by name, while lookups by position read the
// list itself.
void AttributeBinderComponent::Initialize()
{
    _isInitialized = true;
    Fill(textAttributes, _textSetter, _hasTextAttributes);
    Fill(integerAttributes, _integerSetter, _hasIntegerAttributes);
    Fill(floatAttributes, _floatSetter, _hasFloatAttributes);
    Fill(booleanAttributes, _booleanSetter, _hasBooleanAttributes);
    if (namedComponentRefs.empty())
        return;
    _namedComponents.reserve(namedComponentRefs.size());
    for (const NamedComponentRef& entry : namedComponentRefs) {
        // Unlike the attribute lists, an entry with an empty name is kept here; only a missing
        // component excludes it.
        if (entry.componentRef)
            _namedComponents[entry.name] = entry.componentRef;
    }
    _hasNamedComponents = !_namedComponents.empty();
}

const AttributeBinderComponent::SetterMap* AttributeBinderComponent::MapOf(Kind kind) const
{
    switch (kind) {
    case Kind::Text:
        return _hasTextAttributes ? &_textSetter : nullptr;
    case Kind::Integer:
        return _hasIntegerAttributes ? &_integerSetter : nullptr;
    case Kind::Float:
        return _hasFloatAttributes ? &_floatSetter : nullptr;
    case Kind::Boolean:
        return _hasBooleanAttributes ? &_booleanSetter : nullptr;
    }
    return nullptr;
}

// Returns shared ownership for a poller that stays in the update chain. Find does the same lookup
// but gives a plain pointer, which is enough for a call made at once.
std::shared_ptr<IAttributeSetter> AttributeBinderComponent::FindShared(Kind kind, const std::string& key) const
{
    const SetterMap* map = MapOf(kind);
    if (!map)
        return nullptr;
    auto it = map->find(key);
    return it == map->end() ? nullptr : it->second;
}

IAttributeSetter* AttributeBinderComponent::Find(Kind kind, const std::string& key) const
{
    const SetterMap* map = MapOf(kind);
    if (!map)
        return nullptr;
    auto it = map->find(key);
    return it == map->end() ? nullptr : it->second.get();
}

IAttributeSetter* AttributeBinderComponent::FindAt(Kind kind, std::int32_t index) const
{
    switch (kind) {
    case Kind::Text:
        return _hasTextAttributes ? SetterAt(textAttributes, index) : nullptr;
    case Kind::Integer:
        return _hasIntegerAttributes ? SetterAt(integerAttributes, index) : nullptr;
    case Kind::Float:
        return _hasFloatAttributes ? SetterAt(floatAttributes, index) : nullptr;
    case Kind::Boolean:
        return _hasBooleanAttributes ? SetterAt(booleanAttributes, index) : nullptr;
    }
    return nullptr;
}

// A key with no setter is passed over without a log entry, here and in the other direct setters,
// whereas BindAttribute warns about it.
void AttributeBinderComponent::Set(const std::string& key, const std::optional<std::string>& value)
{
    if (auto* setter = Find(Kind::Text, key))
        setter->Set(value);
}

// Needed for string literals: a pointer converts to bool by a standard conversion, which overload
// resolution prefers to building an optional string, so without this overload Set("title",
// "Hello") would go to the boolean attributes. A null pointer becomes a null text, not an empty
// one.
void AttributeBinderComponent::Set(const std::string& key, const char* value)
{
    Set(key, value ? std::optional<std::string>(value) : std::nullopt);
}

void AttributeBinderComponent::Set(
    const std::string& key, const std::optional<std::string>& value, const std::vector<engine::Value>& variables)
{
    if (auto* setter = Find(Kind::Text, key)) {
        setter->Set(value);
        setter->SetVariable(variables);
    }
}

void AttributeBinderComponent::Set(const std::string& key, const engine::localization::LocalizedString& value)
{
    if (auto* setter = Find(Kind::Text, key))
        setter->Set(value);
}

void AttributeBinderComponent::Set(const std::string& key, std::int32_t value)
{
    if (auto* setter = Find(Kind::Integer, key))
        setter->Set(value);
}

void AttributeBinderComponent::Set(const std::string& key, float value)
{
    if (auto* setter = Find(Kind::Float, key))
        setter->Set(value);
}

void AttributeBinderComponent::Set(const std::string& key, bool value)
{
    if (auto* setter = Find(Kind::Boolean, key))
        setter->Set(value);
}

void AttributeBinderComponent::SetVariable(const std::string& key, const std::vector<engine::Value>& variables)
{
    if (auto* setter = Find(Kind::Text, key))
        setter->SetVariable(variables);
}

void AttributeBinderComponent::SetVariable(
    const std::string& key, const std::string& variableName, const std::string& variableValue)
{
    if (auto* setter = Find(Kind::Text, key))
        setter->SetVariable(variableName, variableValue);
}

void AttributeBinderComponent::SetVariable(
    const std::string& key, const std::string& variableName, std::int32_t variableValue)
{
    if (auto* setter = Find(Kind::Text, key))
        setter->SetVariable(variableName, variableValue);
}

void AttributeBinderComponent::SetVariable(const std::string& key, const std::string& variableName, float variableValue)
{
    if (auto* setter = Find(Kind::Text, key))
        setter->SetVariable(variableName, variableValue);
}

void AttributeBinderComponent::SetVariable(
    const std::string& key, const std::string& variableName, std::int64_t variableValue)
{
    if (auto* setter = Find(Kind::Text, key))
        setter->SetVariable(variableName, variableValue);
}

void AttributeBinderComponent::SetAt(std::int32_t index, const std::optional<std::string>& value)
{
    if (auto* setter = FindAt(Kind::Text, index))
        setter->Set(value);
}

// Present for the same reason as the keyed overload: a literal would otherwise select the bool
// form.
void AttributeBinderComponent::SetAt(std::int32_t index, const char* value)
{
    SetAt(index, value ? std::optional<std::string>(value) : std::nullopt);
}

void AttributeBinderComponent::SetAt(std::int32_t index, std::int32_t value)
{
    if (auto* setter = FindAt(Kind::Integer, index))
        setter->Set(value);
}

void AttributeBinderComponent::SetAt(std::int32_t index, float value)
{
    if (auto* setter = FindAt(Kind::Float, index))
        setter->Set(value);
}

void AttributeBinderComponent::SetAt(std::int32_t index, bool value)
{
    if (auto* setter = FindAt(Kind::Boolean, index))
        setter->Set(value);
}

void AttributeBinderComponent::Set(std::span<const std::int32_t> values)
{
    // Bounded by the integer list the values go to (not by the boolean list), so every value that
    // has an integer attribute at its position arrives there.
    if (!_hasIntegerAttributes)
        return;
    // Three values against two integer attributes write positions 0 and 1 and drop the third; with
    // more attributes than values, the remaining attributes are not touched.
    for (std::size_t i = 0; i < values.size() && i < integerAttributes.size(); ++i)
        SetAt(static_cast<std::int32_t>(i), values[i]);
}

engine::Ref<engine::Component> AttributeBinderComponent::NamedComponent(const std::string& key) const
{
    if (!_hasNamedComponents)
        return nullptr;
    auto it = _namedComponents.find(key);
    return it == _namedComponents.end() ? nullptr : it->second;
}

// Counts positions in the authored list, entries without a component included, so the result can
// be null even for an index in range.
engine::Ref<engine::Component> AttributeBinderComponent::NamedComponentAt(std::int32_t index) const
{
    if (!_hasNamedComponents || index < 0 || static_cast<std::size_t>(index) >= namedComponentRefs.size())
        return nullptr;
    return namedComponentRefs[static_cast<std::size_t>(index)].componentRef;
}

// Walks a dotted path through nested binder components. For "menu.title" it first looks for a
// binder named "menu" and, if there is one, goes on in it with "title"; if not, it looks up
// "menu.title" as a single name, so names containing dots still work. Where both exist, the nested
// path wins. Reaching a component without named components gives null.
engine::Ref<AttributeBinderComponent> AttributeBinderComponent::FindChildBinder(const std::string& key) const
{
    const AttributeBinderComponent* current = this;
    std::string rest = key;
    while (current->_hasNamedComponents) {
        std::size_t dot = rest.find('.');
        // A dot in first place separates nothing, so such a text is looked up whole.
        if (dot != std::string::npos && dot > 0) {
            auto next = current->GetNamedComponent<AttributeBinderComponent>(rest.substr(0, dot));
            if (next) {
                current = next.Get();
                rest.erase(0, dot + 1);
                continue;
            }
        }
        return current->GetNamedComponent<AttributeBinderComponent>(rest);
    }
    return nullptr;
}

// Makes a binder only where the child has none. Calling NewBinder regardless would dispose the
// present one, so this check is what lets repeated GetChildBinder calls keep the bindings already
// made on the child.
engine::Ref<AttributeBinderComponent> AttributeBinderComponent::EnsureChildBinder(
    engine::Ref<AttributeBinderComponent> child)
{
    if (child && !child->_binder)
        child->NewBinder(engine::Ref<AttributeBinderComponent>(this));
    return child;
}

engine::Ref<AttributeBinderComponent> AttributeBinderComponent::GetChildBinder(const std::string& key)
{
    return EnsureChildBinder(FindChildBinder(key));
}

engine::Ref<AttributeBinderComponent> AttributeBinderComponent::GetChildBinderAt(std::int32_t index)
{
    return EnsureChildBinder(GetNamedComponentAt<AttributeBinderComponent>(index));
}

engine::Ref<AttributeBinderComponent> AttributeBinderComponent::GetChildBinder(engine::Transform& childTransform)
{
    auto child = childTransform.GetComponent<AttributeBinderComponent>();
    if (!child)
        return nullptr;
    if (child->_binder) {
        // A child that already has a binder keeps it with all its bindings; it is only moved under
        // this component's binder, and AddChild detaches it from its former parent. If this
        // component has no binder, the child stays where it is.
        if (_binder && child->_binder->parent() != _binder)
            _binder->AddChild(child->_binder);
        return child;
    }
    return EnsureChildBinder(child);
}

// Starts a fresh set of bindings: whatever was bound before is disposed first, so callers have to
// bind everything again afterwards.
AttributeBinderComponent::BinderPtr AttributeBinderComponent::NewBinder(engine::Ref<AttributeBinderComponent> parent)
{
    // Binding may happen before Awake has run, and the Bind calls look up their setters in the
    // maps.
    if (!_isInitialized)
        Initialize();
    // The move empties _binder before Dispose runs, so the old binder's dispose callbacks find the
    // component without a binder.
    if (BinderPtr previous = std::move(_binder))
        previous->Dispose();
    auto created = std::make_shared<Binder>(*this);
    _binder = created;
    // When the parent has no binder, the new one is left without a parent, and passes reach it
    // only through its own component's UpdateBinder.
    if (AttributeBinderComponent* parentComponent = parent.Get(); parentComponent && parentComponent->_binder)
        parentComponent->_binder->AddChild(created);
    return created;
}

// Can be called repeatedly: the first call empties _binder, so the destructor has nothing left to
// do after OnDestroy.
void AttributeBinderComponent::DisposeBinder()
{
    if (BinderPtr current = std::move(_binder))
        current->Dispose();
}

void AttributeBinderComponent::UpdateBinder()
{
    // Held for the pass: a getter may dispose the binder or replace it.
    if (BinderPtr current = _binder)
        current->Update();
}

// `what` serves only the warning. The returned pointer is not an owner, so it is good only while
// the component or someone else holds the binder.
AttributeBinderComponent::Binder* AttributeBinderComponent::BinderFor(const std::string& what) const
{
    if (_binder)
        return _binder.get();
    engine::Log::Warning("Can't bind " + what + ": no binder (NewBinder has not run or its binder was disposed)");
    return nullptr;
}

template<class T>
void AttributeBinderComponent::BindAttribute(Kind kind, const std::string& key, std::function<T()> getter)
{
    std::string what = std::string(KindName(static_cast<int>(kind))) + " attribute [" + key + "]";
    Binder* binder = BinderFor(what);
    if (!binder)
        return;
    // The poller shares the setter, so a pass never outlives it.
    std::shared_ptr<IAttributeSetter> setter = FindShared(kind, key);
    if (!setter) {
        engine::Log::Warning("Can't bind " + what + ": attribute not found");
        return;
    }
    if (!getter) {
        engine::Log::Warning("Can't bind " + what + ": no getter");
        return;
    }
    // The value is written now, not on the next pass, and the same value seeds the poller. If the
    // getter gives 5, the setter gets 5 here and the poller stays quiet until the getter gives
    // something else.
    T first = getter();
    setter->Set(first);
    binder->update.Append(std::make_shared<SetterPoller<T>>(std::move(getter), std::move(first), std::move(setter)));
}

template<class T>
void AttributeBinderComponent::BindHandler(
    std::function<T()> getter, std::function<void(const T&, const T&)> onValueChanged)
{
    Binder* binder = BinderFor("a value handler");
    if (!binder)
        return;
    if (!getter || !onValueChanged) {
        engine::Log::Warning(
            getter ? "Can't bind a value handler: no handler" : "Can't bind a value handler: no getter");
        return;
    }
    T first = getter();
    // The initial call passes the same value twice. A handler that acts only when old and new
    // differ would therefore miss the starting state.
    onValueChanged(first, first);
    binder->update.Append(
        std::make_shared<HandlerPoller<T>>(std::move(getter), std::move(first), std::move(onValueChanged)));
}

// The template bodies are in this source file, so each value type that other sources bind has to
// be instantiated here; a type missing from the list shows up as an unresolved symbol at link
// time.
template void AttributeBinderComponent::BindAttribute<std::optional<std::string>>(
    Kind, const std::string&, std::function<std::optional<std::string>()>);
template void AttributeBinderComponent::BindAttribute<std::string>(
    Kind, const std::string&, std::function<std::string()>);
template void AttributeBinderComponent::BindAttribute<std::int32_t>(
    Kind, const std::string&, std::function<std::int32_t()>);
template void AttributeBinderComponent::BindAttribute<float>(Kind, const std::string&, std::function<float()>);
template void AttributeBinderComponent::BindAttribute<bool>(Kind, const std::string&, std::function<bool()>);
template void AttributeBinderComponent::BindHandler<std::optional<std::string>>(
    std::function<std::optional<std::string>()>,
    std::function<void(const std::optional<std::string>&, const std::optional<std::string>&)>);
template void AttributeBinderComponent::BindHandler<std::int32_t>(
    std::function<std::int32_t()>, std::function<void(const std::int32_t&, const std::int32_t&)>);
template void AttributeBinderComponent::BindHandler<float>(
    std::function<float()>, std::function<void(const float&, const float&)>);
template void AttributeBinderComponent::BindHandler<bool>(
    std::function<bool()>, std::function<void(const bool&, const bool&)>);
template void AttributeBinderComponent::BindHandler<AttributeBinderComponent::IntList>(
    std::function<IntList()>, std::function<void(const IntList&, const IntList&)>);

// With initialUpdate the update runs at once without asking the dirty test, so if that test still
// gives true on the next pass, the update runs again. Without it, nothing happens until the test
// first gives true.
void AttributeBinderComponent::BindData(std::function<bool()> dirty, std::function<void()> update, bool initialUpdate)
{
    Binder* binder = BinderFor("data");
    if (!binder)
        return;
    if (!dirty || !update) {
        engine::Log::Warning("Can't bind data: no dirty test or no update");
        return;
    }
    if (initialUpdate)
        update();
    binder->update.Append(std::make_shared<DataPoller>(std::move(dirty), std::move(update)));
}

// The callback runs when the current binder is disposed, which includes its replacement by
// NewBinder and the disposal of a parent binder. An empty callback is dropped without a warning.
void AttributeBinderComponent::OnUnbind(std::function<void()> disposeCallback)
{
    Binder* binder = BinderFor("an unbind callback");
    if (!binder || !disposeCallback)
        return;
    binder->dispose.Append(std::make_shared<FunctionCallback>(std::move(disposeCallback)));
}

engine::Ref<engine::ui::Button> AttributeBinderComponent::BindButton(
    const std::string& key, std::function<void()> onClick)
{
    auto button = GetNamedComponent<engine::ui::Button>(key);
    if (!button) {
        auto object = GetGameObject();
        engine::Log::Warning(
            "Can't bind button [" + key + "]: component not found on " + (object ? object->GetName() : std::string()));
        return nullptr;
    }
    Binder* binder = BinderFor("button [" + key + "]");
    if (!binder)
        return nullptr;
    // Clearing first means that binding again replaces the former handler instead of adding a
    // second one. It also drops listeners that other code added to this button. An empty onClick
    // leaves the button with no listener.
    button->OnClick().Clear();
    if (onClick)
        button->OnClick().Add(std::move(onClick));
    // The button may be destroyed before the binder is, so the callback holds a Ref and asks it
    // for the live object at disposal time.
    binder->dispose.Append(std::make_shared<FunctionCallback>([button] {
        if (auto* alive = button.Get())
            alive->OnClick().Clear();
    }));
    return button;
}

// Follows the same steps as BindButton. The handler is not called here with the toggle's present
// state, so a caller that depends on that state has to read it from the returned toggle.
engine::Ref<engine::ui::Toggle> AttributeBinderComponent::BindToggle(
    const std::string& key, std::function<void(bool)> onValueChanged)
{
    auto toggle = GetNamedComponent<engine::ui::Toggle>(key);
    if (!toggle) {
        engine::Log::Warning("Can't bind toggle [" + key + "]: component not found");
        return nullptr;
    }
    Binder* binder = BinderFor("toggle [" + key + "]");
    if (!binder)
        return nullptr;
    toggle->OnValueChanged().Clear();
    if (onValueChanged)
        toggle->OnValueChanged().Add(std::move(onValueChanged));
    binder->dispose.Append(std::make_shared<FunctionCallback>([toggle] {
        if (auto* alive = toggle.Get())
            alive->OnValueChanged().Clear();
    }));
    return toggle;
}

// Lists just the authored data. The maps and flags are left out because Initialize derives them
// from these lists.
void AttributeBinderComponent::RegisterFields(engine::FieldTable<AttributeBinderComponent>& table)
{
    table.Field("textAttributes", &AttributeBinderComponent::textAttributes)
        .Field("integerAttributes", &AttributeBinderComponent::integerAttributes)
        .Field("floatAttributes", &AttributeBinderComponent::floatAttributes)
        .Field("booleanAttributes", &AttributeBinderComponent::booleanAttributes)
        .Field("namedComponentRefs", &AttributeBinderComponent::namedComponentRefs);
}

// Binder

AttributeBinderComponent::Binder::Binder(AttributeBinderComponent& owner) : _owner(&owner) { }

// Attaches a child, moving it from its former parent if it has one. Adding a child that is already
// here changes nothing, so it is not registered twice.
void AttributeBinderComponent::Binder::AddChild(const BinderPtr& child)
{
    if (!child || child->parent().get() == this)
        return;
    // Climbs from this binder to the root to refuse a loop, in which updates would call each other
    // without end. If A holds B and B holds C, then C.AddChild(A) visits C, B and A, finds the
    // match and gives up before anything has changed.
    for (Binder* ancestor = this; ancestor;) {
        if (ancestor == child.get()) {
            engine::Log::Error("Child binder cannot be this binder or one of its parents");
            return;
        }
        BinderPtr next = ancestor->parent();
        ancestor = next.get();
    }
    if (BinderPtr previous = child->parent())
        previous->RemoveChild(*child);
    child->_parent = weak_from_this();
    // The child's address is the key under which RemoveChild later finds both entries, so the two
    // registrations must use the same one.
    dispose.Append(std::make_shared<ChildDisposal>(child), child.get());
    update.Append(std::make_shared<ChildUpdate>(child), child.get());
}

// Detaches the child without disposing it; its own bindings stay. The chain entries own the child,
// so removing them may release its last reference, and a caller that goes on using it has to hold
// its own pointer.
void AttributeBinderComponent::Binder::RemoveChild(Binder& child)
{
    if (child.parent().get() != this) {
        engine::Log::Error("Child binder is not attached to this parent");
        return;
    }
    child._parent.reset();
    dispose.RemoveLast(&child);
    update.RemoveLast(&child);
}

// Ends the binder for good. The order matters: mark it disposed, let go of the component and the
// parent, stop the polling, and only then run the callbacks, which thus find no binder that still
// looks active.
void AttributeBinderComponent::Binder::Dispose()
{
    if (_isDisposed)
        return;
    // Clearing the owner's pointer or the parent's registrations may drop the last other reference.
    BinderPtr self = shared_from_this();
    // Set before the callbacks run, so one that leads back to Dispose returns at once instead of
    // running the chain again.
    _isDisposed = true;
    if (AttributeBinderComponent* owner = _owner.Get()) {
        // The component may already have let go of this binder or hold a newer one, which must not
        // be cleared.
        if (owner->_binder.get() == this)
            owner->_binder.reset();
        _owner = nullptr;
    }
    if (BinderPtr parentBinder = parent())
        parentBinder->RemoveChild(*this);
    update.Clear();
    dispose.Run();
    dispose.Clear();
}

// Dropping the parent link first makes Dispose skip RemoveChild, which would otherwise remove an
// entry from the parent's dispose chain while that chain is running.
void AttributeBinderComponent::Binder::DisposedByParent()
{
    _parent.reset();
    Dispose();
}

void AttributeBinderComponent::Binder::Update()
{
    if (update.Empty())
        return;
    update.Run();
}

} // namespace GameCore

GC_REGISTER_COMPONENT(GameCore::AttributeBinderComponent)
// Every setter a template may store, registered with the component whose lists hold them.
GC_REGISTER_RECORD(GameCore::TextAttributeSetter)
GC_REGISTER_RECORD(GameCore::RichTextAttributeSetter)
GC_REGISTER_RECORD(GameCore::LocalizeStringEventAttributeSetter)
GC_REGISTER_RECORD(GameCore::ImageAttributeSetter)
GC_REGISTER_RECORD(GameCore::CanvasGroupAttributeSetter)
GC_REGISTER_RECORD(GameCore::SliderAttributeSetter)
GC_REGISTER_RECORD(GameCore::ScrollbarAttributeSetter)
GC_REGISTER_RECORD(GameCore::TransformAttributeSetter)
GC_REGISTER_RECORD(GameCore::ToggleAttributeSetter)
GC_REGISTER_RECORD(GameCore::ButtonAttributeSetter)
GC_REGISTER_RECORD(GameCore::StateSwitcherAttributeSetter)
GC_REGISTER_RECORD(GameCore::StateToggleAttributeSetter)
GC_REGISTER_RECORD(GameCore::TweenAnimationAttributeSetter)
GC_REGISTER_RECORD(GameCore::LegacyAnimationAttributeSetter)
GC_REGISTER_RECORD(GameCore::AnimatorStateAttributeSetter)
