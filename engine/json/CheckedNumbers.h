#pragma once

// Reading a JSON number into a C++ arithmetic type. The JSON library converts with a plain cast,
// so 1e10 read into an int, -1.5 into an unsigned or 1e39 into a float is undefined behaviour (a
// negative count in a release build). Every integer and float type reads through the checked form
// below instead: a number that does not fit the type, or a fraction where a whole number is
// expected, raises JsonError. Each type has a serializer of its own, so the check holds at
// every level (a member, an array element, an optional, a direct get<int>()).
//
// Included by Json.h; nothing in the tree includes the JSON library without it, which keeps the one
// definition of each serializer.

#include <cmath>
#include <concepts>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/json/JsonError.h"

namespace engine::json::detail {

std::string NumberText(double value);
[[noreturn]] void ThrowNumberError(const std::string& number, const char* problem, const char* target);

template<class T> const char* NumberTypeName()
{
    if constexpr (std::is_floating_point_v<T>)
        return sizeof(T) == sizeof(float) ? "a 32-bit float" : "a 64-bit float";
    else if constexpr (std::is_signed_v<T>)
        return sizeof(T) == 8 ? "a signed 64-bit integer"
            : sizeof(T) == 4  ? "a signed 32-bit integer"
                              : "a small signed integer";
    else
        return sizeof(T) == 8 ? "an unsigned 64-bit integer"
            : sizeof(T) == 4  ? "an unsigned 32-bit integer"
                              : "a small unsigned integer";
}

template<class T, class J> T CheckedNumber(const J& j)
{
    using Unsigned = typename J::number_unsigned_t;
    using Integer = typename J::number_integer_t;
    using Float = typename J::number_float_t;
    if (const Unsigned* u = j.template get_ptr<const Unsigned*>()) {
        if constexpr (std::is_integral_v<T>) {
            if (!std::in_range<T>(*u))
                ThrowNumberError(std::to_string(*u), "does not fit into", NumberTypeName<T>());
        }
        return static_cast<T>(*u);
    }
    if (const Integer* i = j.template get_ptr<const Integer*>()) {
        if constexpr (std::is_integral_v<T>) {
            if (!std::in_range<T>(*i))
                ThrowNumberError(std::to_string(*i), "does not fit into", NumberTypeName<T>());
        }
        return static_cast<T>(*i);
    }
    if (const Float* f = j.template get_ptr<const Float*>()) {
        const double d = static_cast<double>(*f);
        if constexpr (std::is_integral_v<T>) {
            if (!std::isfinite(d) || d != std::trunc(d))
                ThrowNumberError(NumberText(d), "is not a whole number, as", NumberTypeName<T>());
            // 2^digits is exact in a double, unlike the type's maximum.
            const double limit = std::ldexp(1.0, std::numeric_limits<T>::digits);
            const double lowest = std::is_signed_v<T> ? -limit : 0.0;
            if (d < lowest || d >= limit)
                ThrowNumberError(NumberText(d), "does not fit into", NumberTypeName<T>());
        } else {
            if (std::isfinite(d) && std::abs(d) > static_cast<double>(std::numeric_limits<T>::max()))
                ThrowNumberError(NumberText(d), "does not fit into", NumberTypeName<T>());
        }
        return static_cast<T>(d);
    }
    throw JsonError(std::string("type must be number, but is ") + j.type_name());
}

template<class T> struct CheckedNumberSerializer {
    template<class J> static void to_json(J& j, T value) { ::nlohmann::to_json(j, value); }
    template<class J> static void from_json(const J& j, T& value) { value = CheckedNumber<T>(j); }
};

} // namespace engine::json::detail

// One serializer per arithmetic type (bool and the character types keep the library's own).
namespace nlohmann {
#define GC_JSON_DETAIL_CHECKED_NUMBER(Type)                                                                            \
    template<> struct adl_serializer<Type, void> : ::engine::json::detail::CheckedNumberSerializer<Type> {             \
    };
GC_JSON_DETAIL_CHECKED_NUMBER(short)
GC_JSON_DETAIL_CHECKED_NUMBER(unsigned short)
GC_JSON_DETAIL_CHECKED_NUMBER(int)
GC_JSON_DETAIL_CHECKED_NUMBER(unsigned int)
GC_JSON_DETAIL_CHECKED_NUMBER(long)
GC_JSON_DETAIL_CHECKED_NUMBER(unsigned long)
GC_JSON_DETAIL_CHECKED_NUMBER(long long)
GC_JSON_DETAIL_CHECKED_NUMBER(unsigned long long)
GC_JSON_DETAIL_CHECKED_NUMBER(float)
GC_JSON_DETAIL_CHECKED_NUMBER(double)
#undef GC_JSON_DETAIL_CHECKED_NUMBER
} // namespace nlohmann
