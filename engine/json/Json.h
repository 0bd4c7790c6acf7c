#pragma once

// The engine's JSON utility: one document type whose objects keep their keys in the order they
// were inserted (so a record is written in the order its fields are declared), text parsing and
// writing with errors that say where the text or the record went wrong, and a field-list macro
// that gives a record both directions from a single list of its members.
//
//   struct Response { std::string message; int code = 0; std::int64_t timestamp = 0; };
//   GC_JSON_FIELDS(Response, message, code, timestamp)   // same namespace as Response
//
//   Response r = engine::json::FromJson<Response>(text);
//   std::string compact = engine::json::ToJson(r);       // {"message":"...","code":0,...}
//
// Reading a record: a key that is absent leaves the member as it was (its default), so older
// documents load into newer records; a key whose value has the wrong type raises JsonError with
// the key path named ("items.code: type must be number, but is string"); a record read from
// anything but an object raises. Extra keys are ignored. std::optional members map to null. A number
// that does not fit its member's type, or a fraction read into an integer, raises (CheckedNumbers.h).

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/json/CheckedNumbers.h"
#include "engine/json/JsonError.h"

namespace engine::json {

using Json = nlohmann::ordered_json;

// Deepest nesting of arrays and objects that Parse accepts. Writing and copying a document recurse
// once per level, so without a limit a damaged file or a hostile reply could overflow the stack.
inline constexpr std::size_t kMaxNestingDepth = 512;

// `origin` (a file name, "server reply", ...) is put in front of the message when given.
// The error's Offset() is the 0-based byte offset where parsing stopped. Text nested deeper than
// kMaxNestingDepth and a number beyond the range of a double (1e400) are errors too: every error of
// the JSON library comes out as JsonError.
Json Parse(std::string_view text, std::string_view origin = {});

// No whitespace at all: the form sent over the wire and stored in save files.
std::string WriteCompact(const Json& value);
// One member per line, `indent` spaces per level: the form of files people read.
std::string WritePretty(const Json& value, int indent = 4);

namespace detail {
// The library's messages start with an internal tag ("[json.exception.type_error.302] ");
// ours read better without it.
std::string Describe(const nlohmann::json::exception& error);
void RequireObject(const Json& value);
} // namespace detail

template<class T> Json ToJsonValue(const T& value)
{
    try {
        return Json(value);
    } catch (const JsonError&) {
        throw;
    } catch (const nlohmann::json::exception& error) {
        throw JsonError(detail::Describe(error));
    }
}

template<class T> void FromJsonValueOverwrite(const Json& value, T& target)
{
    try {
        value.get_to(target);
    } catch (const JsonError&) {
        throw;
    } catch (const nlohmann::json::exception& error) {
        throw JsonError(detail::Describe(error));
    }
}

// T must be default-constructible; the members the document lacks keep their defaults.
template<class T> T FromJsonValue(const Json& value)
{
    T result {};
    FromJsonValueOverwrite(value, result);
    return result;
}

template<class T> std::string ToJson(const T& value, bool pretty = false)
{
    Json document = ToJsonValue(value);
    return pretty ? WritePretty(document) : WriteCompact(document);
}

template<class T> T FromJson(std::string_view text) { return FromJsonValue<T>(Parse(text)); }

// Only the members present in `text` change in `target`.
template<class T> void FromJsonOverwrite(std::string_view text, T& target)
{
    FromJsonValueOverwrite(Parse(text), target);
}

// The two halves of a record conversion, usable by hand-written to_json / from_json functions
// (for keys that differ from the member names) with the same error reporting as the macro.
template<class T> void WriteField(Json& object, std::string_view key, const T& value)
{
    try {
        object[std::string(key)] = ToJsonValue(value);
    } catch (const JsonError& error) {
        throw error.WithOuterKey(key);
    }
}

template<class T> void ReadField(const Json& object, std::string_view key, T& target)
{
    const auto it = object.find(std::string(key));
    if (it == object.end()) {
        return;
    }
    try {
        FromJsonValueOverwrite(*it, target);
    } catch (const JsonError& error) {
        throw error.WithOuterKey(key);
    }
}

} // namespace engine::json

// null <-> empty optional; the version of the JSON library we build on has no mapping of its own.
namespace nlohmann {
template<class T> struct adl_serializer<std::optional<T>> {
    template<class BasicJson> static void to_json(BasicJson& json, const std::optional<T>& value)
    {
        if (!value) {
            json = nullptr;
            return;
        }
        json = *value;
    }

    template<class BasicJson> static void from_json(const BasicJson& json, std::optional<T>& value)
    {
        if (json.is_null()) {
            value.reset();
            return;
        }
        value = json.template get<T>();
    }
};
} // namespace nlohmann

// GC_JSON_FIELDS(Type, member...): at namespace scope, in the namespace of Type (the conversion
// functions are found by argument-dependent lookup). Keys are the member names, written in the
// listed order. GC_JSON_FIELDS_INTRUSIVE(Type, member...) is the same inside the class body, for
// records whose members are private.
#define GC_JSON_FIELDS(Type, ...) GC_JSON_DETAIL_FUNCTIONS(inline, Type, __VA_ARGS__)
#define GC_JSON_FIELDS_INTRUSIVE(Type, ...) GC_JSON_DETAIL_FUNCTIONS(friend, Type, __VA_ARGS__)

#define GC_JSON_DETAIL_FUNCTIONS(specifier, Type, ...)                                                                 \
    specifier void to_json(::engine::json::Json& gcJsonOut, const Type& gcJsonValue)                                   \
    {                                                                                                                  \
        gcJsonOut = ::engine::json::Json::object();                                                                    \
        GC_JSON_DETAIL_FOR_EACH(GC_JSON_DETAIL_WRITE, __VA_ARGS__)                                                     \
    }                                                                                                                  \
    specifier void from_json(const ::engine::json::Json& gcJsonIn, Type& gcJsonValue)                                  \
    {                                                                                                                  \
        ::engine::json::detail::RequireObject(gcJsonIn);                                                               \
        GC_JSON_DETAIL_FOR_EACH(GC_JSON_DETAIL_READ, __VA_ARGS__)                                                      \
    }

#define GC_JSON_DETAIL_WRITE(member) ::engine::json::WriteField(gcJsonOut, #member, gcJsonValue.member);
#define GC_JSON_DETAIL_READ(member) ::engine::json::ReadField(gcJsonIn, #member, gcJsonValue.member);

// Applies macro(x) to every argument; the nested expansions allow up to 256 members.
#define GC_JSON_DETAIL_PARENS ()
#define GC_JSON_DETAIL_EXPAND(...)                                                                                     \
    GC_JSON_DETAIL_EXPAND4(GC_JSON_DETAIL_EXPAND4(GC_JSON_DETAIL_EXPAND4(GC_JSON_DETAIL_EXPAND4(__VA_ARGS__))))
#define GC_JSON_DETAIL_EXPAND4(...)                                                                                    \
    GC_JSON_DETAIL_EXPAND3(GC_JSON_DETAIL_EXPAND3(GC_JSON_DETAIL_EXPAND3(GC_JSON_DETAIL_EXPAND3(__VA_ARGS__))))
#define GC_JSON_DETAIL_EXPAND3(...)                                                                                    \
    GC_JSON_DETAIL_EXPAND2(GC_JSON_DETAIL_EXPAND2(GC_JSON_DETAIL_EXPAND2(GC_JSON_DETAIL_EXPAND2(__VA_ARGS__))))
#define GC_JSON_DETAIL_EXPAND2(...)                                                                                    \
    GC_JSON_DETAIL_EXPAND1(GC_JSON_DETAIL_EXPAND1(GC_JSON_DETAIL_EXPAND1(GC_JSON_DETAIL_EXPAND1(__VA_ARGS__))))
#define GC_JSON_DETAIL_EXPAND1(...) __VA_ARGS__
#define GC_JSON_DETAIL_FOR_EACH(macro, ...)                                                                            \
    __VA_OPT__(GC_JSON_DETAIL_EXPAND(GC_JSON_DETAIL_FOR_EACH_STEP(macro, __VA_ARGS__)))
#define GC_JSON_DETAIL_FOR_EACH_STEP(macro, first, ...)                                                                \
    macro(first) __VA_OPT__(GC_JSON_DETAIL_FOR_EACH_AGAIN GC_JSON_DETAIL_PARENS(macro, __VA_ARGS__))
#define GC_JSON_DETAIL_FOR_EACH_AGAIN() GC_JSON_DETAIL_FOR_EACH_STEP
