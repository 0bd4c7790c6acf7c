/*
 * Gives a Value its text form, its equality and its wrong-kind error. All three branch on
 * GetKind(), which is the index of the variant's active alternative, so the Kind enumerators and
 * the Storage alternatives must keep the same order.
 */
#include "engine/core/Value.h"

#include <charconv>

#include "engine/core/TypeName.h"

namespace engine {
namespace {

// Works in the type's own precision: 0.1f gives "0.1", not the digits of its widened double.
// Unlike stream output, to_chars ignores the locale.
template<class F> std::string ShortestText(F v)
{
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof(buf), v);
    return std::string(buf, res.ptr);
}

} // namespace

const char* ValueKindName(Value::Kind kind)
{
    switch (kind) {
    case Value::Kind::Null:
        return "null";
    case Value::Kind::Bool:
        return "bool";
    case Value::Kind::Int:
        return "int";
    case Value::Kind::Int64:
        return "int64";
    case Value::Kind::Float:
        return "float";
    case Value::Kind::Double:
        return "double";
    case Value::Kind::String:
        return "string";
    case Value::Kind::Any:
        return "any";
    }
    return "?";
}

void Value::ThrowWrongKind(const char* wanted) const
{
    throw InvalidCastError(std::string("Value holds ") + ValueKindName(GetKind()) + ", not " + wanted + ".");
}

std::string Value::ToString() const
{
    switch (GetKind()) {
    case Kind::Null:
        return {};
    case Kind::Bool:
        return std::get<bool>(data_) ? "True" : "False";
    case Kind::Int:
        return std::to_string(std::get<std::int32_t>(data_));
    case Kind::Int64:
        return std::to_string(std::get<std::int64_t>(data_));
    case Kind::Float:
        return ShortestText(std::get<float>(data_));
    case Kind::Double:
        return ShortestText(std::get<double>(data_));
    case Kind::String:
        return std::get<std::string>(data_);
    case Kind::Any: {
        const auto& a = std::get<std::any>(data_);
        // An empty any has no type worth naming, so it reads like null.
        return a.has_value() ? TypeNameOf(a.type()) : std::string();
    }
    }
    return {};
}

bool Value::operator==(const Value& other) const
{
    // No numeric conversion takes place: an int 1 and an int64 1 differ.
    if (GetKind() != other.GetKind())
        return false;
    // Contents of a std::any can't be compared generically, so a Value with a filled one isn't
    // equal even to itself.
    if (GetKind() == Kind::Any)
        return !std::get<std::any>(data_).has_value() && !std::get<std::any>(other.data_).has_value();
    return std::visit(
        [&](const auto& mine) {
            using T = std::decay_t<decltype(mine)>;
            // Needed for compilation, as std::any has no operator==; that kind has already
            // returned above.
            if constexpr (std::is_same_v<T, std::any>)
                return false;
            else
                return mine == std::get<T>(other.data_);
        },
        data_);
}

} // namespace engine
