#pragma once
// The component through which view code writes to a screen without knowing its widgets. Its
// authored lists hold named attributes of four kinds (a component and the setter that shows a value
// on it) and named components. View code writes an attribute by name or list position, or binds it
// to a getter that each pass polls and writes only when the value changed. Bindings, handlers and
// listeners belong to a disposable Binder; binders form a tree that follows nested views, so
// replacing or disposing a view's binder drops everything bound through it at once.
//
//     view->NewBinder();
//     view->Bind("title", [this] { return title_; });
//     view->BindButton("close", [this] { Close(); });
//     view->UpdateBinder();   // once per frame, after the per-frame updates
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ScriptsGameCore/Components/AttributeComponentRef.h"
#include "ScriptsGameCore/Components/BinderChain.h"
#include "ScriptsGameCore/Components/IAttributeSetter.h"
#include "ScriptsGameCore/Components/NamedComponentRef.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Value.h"
#include "engine/localization/LocalizedString.h"

namespace engine {
class Transform;
template<class T> class FieldTable;
namespace ui {
class Button;
class Toggle;
} // namespace ui
} // namespace engine

namespace GameCore {

class AttributeBinderComponent : public engine::Behaviour {
public:
    class Binder;
    using BinderPtr = std::shared_ptr<Binder>;
    // Lists are compared by identity: the same list object changed in place is no change.
    using IntList = std::shared_ptr<const std::vector<std::int32_t>>;

    ~AttributeBinderComponent() override;

    // Builds the name lookups from the authored lists (once).
    void Initialize();

    // Writing by name; an absent key, or lookups never built, is ignored without a message.
    void Set(const std::string& key, const std::optional<std::string>& value);
    void Set(const std::string& key, const char* value);
    void Set(
        const std::string& key, const std::optional<std::string>& value, const std::vector<engine::Value>& variables);
    void Set(const std::string& key, const engine::localization::LocalizedString& value);
    void Set(const std::string& key, std::int32_t value);
    void Set(const std::string& key, float value);
    void Set(const std::string& key, bool value);
    void SetVariable(const std::string& key, const std::vector<engine::Value>& variables);
    void SetVariable(const std::string& key, const std::string& variableName, const std::string& variableValue);
    void SetVariable(const std::string& key, const std::string& variableName, std::int32_t variableValue);
    void SetVariable(const std::string& key, const std::string& variableName, float variableValue);
    void SetVariable(const std::string& key, const std::string& variableName, std::int64_t variableValue);

    // Writing by position in the kind's authored list; out of range, no setter or no attributes of
    // that kind: nothing.
    void SetAt(std::int32_t index, const std::optional<std::string>& value);
    void SetAt(std::int32_t index, const char* value);
    void SetAt(std::int32_t index, std::int32_t value);
    void SetAt(std::int32_t index, float value);
    void SetAt(std::int32_t index, bool value);
    // The values to the integer attributes at positions 0, 1, 2 ...; stops at the end of the values
    // or of the integer list.
    void Set(std::span<const std::int32_t> values);

    template<class T> engine::Ref<T> GetNamedComponent(const std::string& key) const
    {
        return NamedComponent(key).template Cast<T>();
    }
    template<class T> engine::Ref<T> GetNamedComponentAt(std::int32_t index) const
    {
        return NamedComponentAt(index).template Cast<T>();
    }

    // A path of child names joined by '.'; touches no binder.
    engine::Ref<AttributeBinderComponent> FindChildBinder(const std::string& key) const;
    // These give a found child without a binder a new one under this component's binder.
    engine::Ref<AttributeBinderComponent> GetChildBinder(const std::string& key);
    engine::Ref<AttributeBinderComponent> GetChildBinderAt(std::int32_t index);
    // Also moves the child's existing binder under this component's binder.
    engine::Ref<AttributeBinderComponent> GetChildBinder(engine::Transform& childTransform);

    // Replaces the current binder (disposing it) with a new one, attached under `parent`'s binder
    // when that has one.
    BinderPtr NewBinder(engine::Ref<AttributeBinderComponent> parent = nullptr);
    void DisposeBinder();
    // One pass: polls every binding of the binder and its children.
    void UpdateBinder();
    const BinderPtr& binder() const { return _binder; }

    // Binds an attribute to a getter: written at once and then on every pass that sees another value.
    // The getter's result selects the kind: text (a string, or an optional one where null is
    // distinct), 32-bit integer, float or boolean.
    template<class Getter>
    requires std::is_invocable_v<Getter&>
    void Bind(const std::string& key, Getter getter)
    {
        using R = std::decay_t<std::invoke_result_t<Getter&>>;
        if constexpr (std::is_same_v<R, bool>)
            BindAttribute(Kind::Boolean, key, std::function<bool()>(std::move(getter)));
        else if constexpr (std::is_same_v<R, std::int32_t>)
            BindAttribute(Kind::Integer, key, std::function<std::int32_t()>(std::move(getter)));
        else if constexpr (std::is_same_v<R, float>)
            BindAttribute(Kind::Float, key, std::function<float()>(std::move(getter)));
        else if constexpr (std::is_same_v<R, std::string>)
            BindAttribute(Kind::Text, key, std::function<std::string()>(std::move(getter)));
        else if constexpr (std::is_convertible_v<R, std::optional<std::string>>)
            BindAttribute(Kind::Text, key, std::function<std::optional<std::string>()>(std::move(getter)));
        else
            static_assert(sizeof(R) == 0, "an attribute getter returns a text, int32, float or bool");
    }

    // Binds a handler to a getter: onValueChanged(v, v) at once, then (old, new) on each change.
    template<class Getter, class Handler>
    requires std::is_invocable_v<Getter&>
    void Bind(Getter getter, Handler onValueChanged)
    {
        using R = std::decay_t<std::invoke_result_t<Getter&>>;
        if constexpr (std::is_same_v<R, bool> || std::is_same_v<R, std::int32_t> || std::is_same_v<R, float>)
            BindHandler<R>(std::move(getter), std::move(onValueChanged));
        else if constexpr (std::is_convertible_v<R, IntList>)
            BindHandler<IntList>(std::move(getter), std::move(onValueChanged));
        else if constexpr (std::is_convertible_v<R, std::optional<std::string>>)
            BindHandler<std::optional<std::string>>(std::move(getter), std::move(onValueChanged));
        else
            static_assert(sizeof(R) == 0, "a bound getter returns a text, int32, float, bool or list of int32");
    }

    // update() at once when initialUpdate, then on every pass where dirty() answers true.
    void BindData(std::function<bool()> dirty, std::function<void()> update, bool initialUpdate);
    // Runs when the binder is disposed.
    void OnUnbind(std::function<void()> disposeCallback);
    // Replaces every click listener of the named button with onClick (none: no listener) until the
    // binder is disposed, which removes every listener again.
    engine::Ref<engine::ui::Button> BindButton(const std::string& key, std::function<void()> onClick);
    engine::Ref<engine::ui::Toggle> BindToggle(const std::string& key, std::function<void(bool)> onValueChanged);

    // Serialized fields: the five authored lists.
    static void RegisterFields(engine::FieldTable<AttributeBinderComponent>& table);

    std::vector<TextComponentRef> textAttributes;
    std::vector<IntegerComponentRef> integerAttributes;
    std::vector<FloatComponentRef> floatAttributes;
    std::vector<BooleanComponentRef> booleanAttributes;
    std::vector<NamedComponentRef> namedComponentRefs;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    enum class Kind { Text, Integer, Float, Boolean };
    using SetterMap = std::unordered_map<std::string, std::shared_ptr<IAttributeSetter>>;

    const SetterMap* MapOf(Kind kind) const;
    IAttributeSetter* Find(Kind kind, const std::string& key) const;
    std::shared_ptr<IAttributeSetter> FindShared(Kind kind, const std::string& key) const;
    IAttributeSetter* FindAt(Kind kind, std::int32_t index) const;
    engine::Ref<engine::Component> NamedComponent(const std::string& key) const;
    engine::Ref<engine::Component> NamedComponentAt(std::int32_t index) const;
    engine::Ref<AttributeBinderComponent> EnsureChildBinder(engine::Ref<AttributeBinderComponent> child);
    // The binder to register with, or none after a warning naming `what`.
    Binder* BinderFor(const std::string& what) const;

    template<class T> void BindAttribute(Kind kind, const std::string& key, std::function<T()> getter);
    template<class T>
    void BindHandler(std::function<T()> getter, std::function<void(const T&, const T&)> onValueChanged);

    SetterMap _textSetter;
    SetterMap _integerSetter;
    SetterMap _floatSetter;
    SetterMap _booleanSetter;
    std::unordered_map<std::string, engine::Ref<engine::Component>> _namedComponents;
    bool _hasTextAttributes = false;
    bool _hasIntegerAttributes = false;
    bool _hasFloatAttributes = false;
    bool _hasBooleanAttributes = false;
    bool _hasNamedComponents = false;
    BinderPtr _binder;
    bool _isInitialized = false;
};

// Holds the bindings, handlers and listeners of one opening of a view. A parent holds its children
// only through its two chains; disposing a binder disposes its whole subtree once.
class AttributeBinderComponent::Binder : public std::enable_shared_from_this<Binder> {
public:
    explicit Binder(AttributeBinderComponent& owner);
    virtual ~Binder() = default;
    Binder(const Binder&) = delete;
    Binder& operator=(const Binder&) = delete;

    BinderPtr parent() const { return _parent.lock(); }
    bool IsDisposed() const { return _isDisposed; }

    // Moves `child` under this binder. Refused with an error for this binder itself or one of its
    // parents, whose chains would then run themselves without end.
    void AddChild(const BinderPtr& child);
    void RemoveChild(Binder& child);
    virtual void Dispose();
    void DisposedByParent();
    // Runs the update chain once.
    void Update();

private:
    friend class AttributeBinderComponent;

    engine::Ref<AttributeBinderComponent> _owner;
    std::weak_ptr<Binder> _parent;
    bool _isDisposed = false;
    BinderChain update;
    BinderChain dispose;
};

} // namespace GameCore
