#pragma once
// Weak handle to an engine object: tests false once the object is destroyed ("a destroyed object
// counts as none"), and never dangles because liveness is read from the shared control block.
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>

#include "engine/core/Errors.h"
#include "engine/core/Object.h"
#include "engine/core/TypeName.h"

namespace engine {

template<class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) { }
    Ref(T* object) : ptr_(object)
    {
        if (object)
            control_ = static_cast<const Object*>(object)->Control();
    }
    template<class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : control_(other.control_), ptr_(other.ptr_) { }

    T* Get() const { return control_ && control_->alive ? ptr_ : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const { return &Checked(); }
    T& operator*() const { return Checked(); }

    template<class U> Ref<U> Cast() const { return Ref<U>(dynamic_cast<U*>(Get())); }

    // Identity comparison. A destroyed object equals none, but two distinct destroyed objects stay
    // distinct.
    template<class U> bool operator==(const Ref<U>& other) const
    {
        if (!control_ || !other.control_)
            return !Get() && !other.Get();
        return control_ == other.control_;
    }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    // A destroyed object's Ref equals no live pointer.
    bool operator==(const T* other) const { return Get() == other; }

    // Stable identity for hashing and ordering (the control block), valid even after destruction.
    const void* Identity() const { return control_.get(); }

private:
    template<class U> friend class Ref;

    T& Checked() const
    {
        T* p = Get();
        if (!p)
            throw NullReferenceError(control_
                    ? "The object of type '" + TypeName<T>() + "' has been destroyed but is still accessed."
                    : "Object reference not set to an instance of an object (" + TypeName<T>() + ").");
        return *p;
    }

    std::shared_ptr<detail::ObjectControl> control_;
    T* ptr_ = nullptr;
};

} // namespace engine

template<class T> struct std::hash<engine::Ref<T>> {
    std::size_t operator()(const engine::Ref<T>& r) const noexcept { return std::hash<const void*>()(r.Identity()); }
};
