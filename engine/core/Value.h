#pragma once
// A dynamically typed value (open arguments, variable pairs, analytics parameters): null, bool,
// int32, int64, float, double, string, or anything else held in a std::any (callbacks, records).
// Typed getters throw InvalidCastError on a different kind instead of converting silently.
#include <any>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "engine/core/Errors.h"

namespace engine {

class Value {
public:
    enum class Kind { Null, Bool, Int, Int64, Float, Double, String, Any };

    Value() = default;
    Value(std::nullptr_t) { }
    Value(bool v) : data_(v) { }
    Value(std::int32_t v) : data_(v) { }
    Value(std::int64_t v) : data_(v) { }
    Value(float v) : data_(v) { }
    Value(double v) : data_(v) { }
    Value(std::string v) : data_(std::move(v)) { }
    Value(std::string_view v) : data_(std::string(v)) { }
    Value(const char* v) : data_(std::string(v ? v : "")) { }
    // Constrained to std::any itself: an unconstrained std::any parameter makes every copy of a
    // Value ask whether a Value converts to std::any, which asks whether Value is copyable, and
    // copying a std::vector<Value> then fails to compile.
    template<class A>
    requires std::is_same_v<std::remove_cvref_t<A>, std::any> Value(A&& v) : data_(std::forward<A>(v)) { }

    // Wraps any other type in the std::any slot.
    template<class T> static Value FromAny(T v) { return Value(std::any(std::move(v))); }

    Kind GetKind() const { return static_cast<Kind>(data_.index()); }
    bool IsNull() const { return GetKind() == Kind::Null; }

    // Is<T>() for the stored kinds; for other T, whether the std::any slot holds exactly a T.
    template<class T> bool Is() const
    {
        if constexpr (std::is_same_v<T, std::nullptr_t> || std::is_same_v<T, std::monostate>)
            return IsNull();
        else if constexpr (IsStored<T>())
            return std::holds_alternative<T>(data_);
        else {
            auto* a = std::get_if<std::any>(&data_);
            return a && a->type() == typeid(T);
        }
    }

    template<class T> const T& Get() const
    {
        if constexpr (IsStored<T>()) {
            if (auto* v = std::get_if<T>(&data_))
                return *v;
            ThrowWrongKind(KindName<T>());
        } else {
            auto* a = std::get_if<std::any>(&data_);
            const T* v = a ? std::any_cast<T>(a) : nullptr;
            if (!v)
                ThrowWrongKind(typeid(T).name());
            return *v;
        }
    }

    bool AsBool() const { return Get<bool>(); }
    std::int32_t AsInt() const { return Get<std::int32_t>(); }
    std::int64_t AsInt64() const { return Get<std::int64_t>(); }
    float AsFloat() const { return Get<float>(); }
    double AsDouble() const { return Get<double>(); }
    const std::string& AsString() const { return Get<std::string>(); }
    const std::any& AsAny() const { return Get<std::any>(); }

    // Text form: "" for null, "True"/"False", shortest round-trip numbers, the string itself, and
    // the held type's name for an any.
    std::string ToString() const;

    // Equal kinds and equal contents; two anys are equal only when both are empty.
    bool operator==(const Value& other) const;

private:
    using Storage
        = std::variant<std::monostate, bool, std::int32_t, std::int64_t, float, double, std::string, std::any>;

    template<class T> static constexpr bool IsStored()
    {
        return std::is_same_v<T,
                   bool> || std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int64_t> || std::is_same_v<T, float> || std::is_same_v<T, double> || std::is_same_v<T, std::string> || std::is_same_v<T, std::any>;
    }
    template<class T> static const char* KindName()
    {
        if constexpr (std::is_same_v<T, bool>)
            return "bool";
        else if constexpr (std::is_same_v<T, std::int32_t>)
            return "int";
        else if constexpr (std::is_same_v<T, std::int64_t>)
            return "int64";
        else if constexpr (std::is_same_v<T, float>)
            return "float";
        else if constexpr (std::is_same_v<T, double>)
            return "double";
        else if constexpr (std::is_same_v<T, std::string>)
            return "string";
        else
            return "any";
    }
    [[noreturn]] void ThrowWrongKind(const char* wanted) const;

    Storage data_;
};

const char* ValueKindName(Value::Kind kind);

} // namespace engine
