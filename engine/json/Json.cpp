#include "engine/json/Json.h"

#include <cstring>
#include <optional>
#include <string>

namespace engine::json {
namespace detail {

std::string Describe(const nlohmann::json::exception& error)
{
    const char* text = error.what();
    if (text[0] == '[') {
        if (const char* end = std::strstr(text, "] ")) {
            return std::string(end + 2);
        }
    }
    return std::string(text);
}

void RequireObject(const Json& value)
{
    if (value.is_object()) {
        return;
    }
    throw JsonError(std::string("expected an object, but found ") + value.type_name());
}

} // namespace detail

namespace {

// The offset of the first bracket that opens level kMaxNestingDepth + 1, outside strings.
std::optional<std::size_t> TooDeepAt(std::string_view text)
{
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxNestingDepth)
                return i;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return std::nullopt;
}

std::string WithOrigin(std::string_view origin, const std::string& message)
{
    return origin.empty() ? message : std::string(origin) + ": " + message;
}

} // namespace

Json Parse(std::string_view text, std::string_view origin)
{
    if (const auto offset = TooDeepAt(text))
        throw JsonError(WithOrigin(origin,
                            "invalid JSON: arrays and objects nested deeper than "
                                + std::to_string(kMaxNestingDepth) + " levels at byte " + std::to_string(*offset)),
            {}, *offset);
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& error) {
        std::string message = WithOrigin(origin, "invalid JSON: " + detail::Describe(error));
        // The library counts bytes from 1.
        const std::size_t offset = error.byte > 0 ? error.byte - 1 : 0;
        throw JsonError(std::move(message), {}, offset);
    }
}

namespace {

std::string Write(const Json& value, int indent)
{
    try {
        return value.dump(indent);
    } catch (const nlohmann::json::exception& error) {
        throw JsonError("cannot write JSON: " + detail::Describe(error));
    }
}

} // namespace

std::string WriteCompact(const Json& value) { return Write(value, -1); }

std::string WritePretty(const Json& value, int indent) { return Write(value, indent < 0 ? 0 : indent); }

} // namespace engine::json
