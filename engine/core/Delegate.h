#pragma once
// A callable with an identity, so "remove the same callback" works: two delegates are equal when
// they are copies of one another, name the same free function, bind the same member function to
// the same object, or carry the same explicit identity. A delegate bound to an engine Object does
// nothing (and returns a default value) once that object is destroyed, and its call counts as
// running code of the object (RunningCode.h).
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>
#include <utility>

#include "engine/core/Errors.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/RunningCode.h"

namespace engine {

namespace detail {
std::uint64_t NextDelegateId();
}

template<class Sig> class Delegate;

template<class R, class... Args> class Delegate<R(Args...)> {
public:
    Delegate() = default;

    Delegate(R (*function)(Args...)) : fn_(function)
    {
        if (!function)
            return;
        kind_ = Kind::Function;
        StoreCode(function);
    }

    // Any other callable gets a fresh identity, shared by its copies only.
    template<class F>
    requires(!std::is_same_v<std::decay_t<F>,
                 Delegate> && !std::is_same_v<std::decay_t<F>, R (*)(Args...)> && std::is_invocable_r_v<R, F&, Args...>)
        Delegate(F&& callable)
        : fn_(std::forward<F>(callable)), kind_(Kind::Unique)
    {
        StoreCode(detail::NextDelegateId());
    }

    // A callable whose identity the caller names (owner pointer + tag), e.g. to remove it later
    // without keeping the delegate.
    template<class F> static Delegate WithIdentity(const void* owner, std::uint64_t tag, F&& callable)
    {
        Delegate d;
        d.fn_ = std::function<R(Args...)>(std::forward<F>(callable));
        d.kind_ = Kind::Explicit;
        d.object_ = owner;
        d.StoreCode(tag);
        return d;
    }

    template<class C, class M>
    requires std::is_member_function_pointer_v<M>
    static Delegate Bind(C* object, M method)
    {
        Delegate d;
        d.kind_ = Kind::Member;
        d.object_ = static_cast<const void*>(object);
        d.StoreCode(method);
        if constexpr (std::is_base_of_v<Object, C>) {
            Ref<C> weak(object);
            d.fn_ = [weak, method](Args... args) -> R {
                C* target = weak.Get();
                if (!target) {
                    if constexpr (std::is_void_v<R>)
                        return;
                    else
                        return R {};
                }
                RunningCode running(target);
                return (target->*method)(std::forward<Args>(args)...);
            };
        } else {
            d.fn_ = [object, method](Args... args) -> R { return (object->*method)(std::forward<Args>(args)...); };
        }
        return d;
    }

    R operator()(Args... args) const
    {
        if (!fn_)
            throw NullReferenceError("Invoking an empty delegate.");
        return fn_(std::forward<Args>(args)...);
    }

    explicit operator bool() const { return static_cast<bool>(fn_); }

    bool operator==(const Delegate& other) const
    {
        if (kind_ == Kind::None || other.kind_ == Kind::None)
            return kind_ == other.kind_ && !fn_ && !other.fn_;
        return kind_ == other.kind_ && object_ == other.object_ && codeSize_ == other.codeSize_
            && std::memcmp(code_.data(), other.code_.data(), codeSize_) == 0;
    }

    // The object a member delegate was bound to (nullptr for other kinds).
    const void* Target() const { return kind_ == Kind::Member ? object_ : nullptr; }

private:
    enum class Kind : std::uint8_t { None, Function, Member, Unique, Explicit };

    template<class V> void StoreCode(const V& value)
    {
        static_assert(sizeof(V) <= sizeof(code_), "delegate identity too large");
        codeSize_ = sizeof(V);
        std::memcpy(code_.data(), &value, sizeof(V));
    }

    std::function<R(Args...)> fn_;
    Kind kind_ = Kind::None;
    const void* object_ = nullptr;
    std::array<unsigned char, 4 * sizeof(void*)> code_ {};
    std::size_t codeSize_ = 0;
};

} // namespace engine
