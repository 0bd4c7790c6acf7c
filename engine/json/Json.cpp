#include "engine/json/Json.h"

#include <cstring>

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

Json Parse(std::string_view text, std::string_view origin)
{
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& error) {
        std::string message;
        if (!origin.empty()) {
            message.append(origin).append(": ");
        }
        message += "invalid JSON: " + detail::Describe(error);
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
