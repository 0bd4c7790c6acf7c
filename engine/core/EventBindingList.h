#pragma once
// Authored event bindings: calls that a template stores with a widget's event ("on click, call
// Confirm on the form", "on value change, call SetName with the typed text"), each naming a
// component, one of the methods its type registers (MethodTable.h) and an optional argument.
//
//     engine::EventBindingList<> onClick;                    // a click carries no value
//     engine::EventBindingList<std::string> onValueChanged;  // a text change carries the text
//     onClick.Add(form, "SetPage", 2);                       // or read from a document
//     onClick.Invoke();
//
// JSON: [{"target": <id>, "method": "SetPage", "argument": 2}, ...]. The argument must have the
// kind of the method's parameter (an integer serves a float parameter); a method with a parameter
// of the event's own kind and no argument gets the event's value. A target given as a scene object
// means its first component whose type has the method. A binding that names no live target, a
// method the target's type does not register, or an argument of the wrong kind is logged as an
// error naming the place and dropped; the rest of the object loads.
//
// Calls run in order on the live targets (a destroyed one is skipped), each as running code of its
// target; an exception reaches the code that raised the event.
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/MethodTable.h"
#include "engine/core/Value.h"

namespace engine {

struct EventBinding {
    Ref<Component> target;
    std::string method;
    // Null: no argument, or the event's own value.
    Value argument;
    const MethodInfo* info = nullptr;
};

namespace detail {
// The binding, checked; an empty message when it is sound, else what is wrong with it.
std::string MakeEventBinding(
    Object* target, std::string method, Value argument, Value::Kind eventKind, EventBinding& out);
// Appends the checked binding; false (the problem logged) when it is not sound.
bool AddEventBinding(std::vector<EventBinding>& bindings, const Ref<Component>& target, std::string method,
    Value argument, Value::Kind eventKind);
void InvokeEventBindings(const std::vector<EventBinding>& bindings, const Value& eventValue);
nlohmann::ordered_json WriteEventBindings(const std::vector<EventBinding>& bindings, const RefWriter& w);
std::vector<EventBinding> ReadEventBindings(const nlohmann::ordered_json& j, const RefReader& r, Value::Kind eventKind);
std::vector<EventBinding> CopyEventBindings(const std::vector<EventBinding>& from, const RefMapper& map);

template<class Arg> constexpr Value::Kind EventValueKind()
{
    if constexpr (std::is_void_v<Arg>)
        return Value::Kind::Null;
    else
        return MethodParameterKind<Arg>();
}
} // namespace detail

template<class Arg = void> class EventBindingList {
public:
    static constexpr Value::Kind kEventKind = detail::EventValueKind<Arg>();

    // False, with the error logged, when the binding is not sound (see above); nothing is added.
    bool Add(Ref<Component> target, std::string method, Value argument = {})
    {
        return detail::AddEventBinding(bindings_, target, std::move(method), std::move(argument), kEventKind);
    }

    void Invoke() const requires std::is_void_v<Arg> { detail::InvokeEventBindings(bindings_, Value()); }
    template<class A = Arg>
    requires(!std::is_void_v<A>) void Invoke(const A& value) const
    {
        detail::InvokeEventBindings(bindings_, Value(value));
    }

    const std::vector<EventBinding>& Bindings() const { return bindings_; }
    void Clear() { bindings_.clear(); }

    std::vector<EventBinding>& MutableBindings() { return bindings_; }

private:
    std::vector<EventBinding> bindings_;
};

namespace detail {
template<class Arg> struct FieldTraits<EventBindingList<Arg>> {
    static constexpr FieldKind kind = FieldKind::EventBindings;
    static std::string RefType() { return {}; }
    static nlohmann::ordered_json Write(const EventBindingList<Arg>& v, const RefWriter& w)
    {
        return WriteEventBindings(v.Bindings(), w);
    }
    static void Read(EventBindingList<Arg>& v, const nlohmann::ordered_json& j, const RefReader& r)
    {
        v.MutableBindings() = ReadEventBindings(j, r, EventBindingList<Arg>::kEventKind);
    }
    static void Copy(const EventBindingList<Arg>& from, EventBindingList<Arg>& to, const RefMapper& map)
    {
        to.MutableBindings() = CopyEventBindings(from.Bindings(), map);
    }
};
} // namespace detail

} // namespace engine
