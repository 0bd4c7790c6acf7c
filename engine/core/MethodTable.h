#pragma once
// The methods of a component type that authored event bindings may call by name (a button's click
// in a template calling "Confirm" on a form), listed once per type beside its fields:
//
//     static void RegisterMethods(engine::MethodTable<Form>& t)
//     {
//         t.Method("Confirm", &Form::Confirm).Method("SetPage", &Form::SetPage);   // void(), void(int)
//     }
//
// A method takes no argument or one bool, int, float or string (by value or const reference); that
// parameter's kind is what a binding's argument must have. A type without its own table gets its
// base's; t.Inherit<Base>() appends the base's methods to a table of its own.
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Value.h"

namespace engine {

class Component;
template<class T> class MethodTable;

struct MethodInfo {
    std::string name;
    // Value::Kind::Null for a method without a parameter.
    Value::Kind parameter = Value::Kind::Null;
    // `argument` has the parameter's kind (ignored for a method without one).
    std::function<void(Component&, const Value&)> invoke;
};

namespace detail {
template<class P> constexpr Value::Kind MethodParameterKind()
{
    using D = std::remove_cvref_t<P>;
    if constexpr (std::is_same_v<D, bool>)
        return Value::Kind::Bool;
    else if constexpr (std::is_same_v<D, int>)
        return Value::Kind::Int;
    else if constexpr (std::is_same_v<D, float>)
        return Value::Kind::Float;
    else {
        static_assert(
            std::is_same_v<D, std::string>, "a bound method takes no argument, or a bool, int, float or string");
        return Value::Kind::String;
    }
}

template<class F> struct RegisterMethodsOwner;
template<class B> struct RegisterMethodsOwner<void (*)(MethodTable<B>&)> {
    using type = B;
};
} // namespace detail

template<class T> class MethodTable {
public:
    template<class B>
    requires std::is_base_of_v<B, T> MethodTable& Method(std::string name, void (B::*method)())
    {
        methods_.push_back({std::move(name), Value::Kind::Null,
            [method](Component& c, const Value&) { (static_cast<T&>(c).*method)(); }});
        return *this;
    }

    template<class B, class P>
    requires std::is_base_of_v<B, T> MethodTable& Method(std::string name, void (B::*method)(P))
    {
        constexpr Value::Kind kind = detail::MethodParameterKind<P>();
        methods_.push_back({std::move(name), kind, [method](Component& c, const Value& argument) {
                                using D = std::remove_cvref_t<P>;
                                (static_cast<T&>(c).*method)(argument.Get<D>());
                            }});
        return *this;
    }

    template<class Base>
    requires std::is_base_of_v<Base, T> MethodTable& Inherit()
    {
        MethodTable<Base> base;
        Base::RegisterMethods(base);
        for (auto& m : base.Take())
            methods_.push_back(std::move(m));
        return *this;
    }

    std::vector<MethodInfo> Take() { return std::move(methods_); }

private:
    std::vector<MethodInfo> methods_;
};

} // namespace engine
