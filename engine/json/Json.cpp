/*
 * Parses and writes JSON documents, turning the library's exceptions into JsonError. Parsing first
 * scans the raw text for excessive nesting, then runs the library's event parser with a builder
 * that remembers where an error occurred. Both writers share one helper and differ only in the
 * indentation they pass.
 */
#include "engine/json/Json.h"

#include <charconv>
#include <cstring>
#include <optional>
#include <string>

namespace engine::json {
namespace detail {

std::string Describe(const nlohmann::json::exception& error)
{
    const char* text = error.what();
    if (text[0] == '[') {
        // Cuts up to and including the first "] "; text without such a tag is returned whole.
        if (const char* end = std::strstr(text, "] ")) {
            return std::string(end + 2);
        }
    }
    return std::string(text);
}

std::string NumberText(double value)
{
    // to_chars writes the shortest text that reads back as the same double, at most 24 characters,
    // and adds no terminator, so the length comes from result.ptr.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

void ThrowNumberError(const std::string& number, const char* problem, const char* target)
{
    throw JsonError("the number " + number + " " + problem + " " + target);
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
    // Only depth is tracked; whether brackets pair up correctly is left to the parser. In a text
    // of 513 opening brackets, the last one, at offset 512, is reported.
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // An escape hides the next character, so \" does not end the string.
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
            // The depth > 0 test keeps a stray closing bracket from wrapping the unsigned counter
            // around to a huge depth.
            --depth;
        }
    }
    return std::nullopt;
}

std::string WithOrigin(std::string_view origin, const std::string& message)
{
    return origin.empty() ? message : std::string(origin) + ": " + message;
}

// The library's document builder, also told where the text went wrong: a number out of range
// (1e400) is reported as a range error that, unlike a syntax error, carries no position.
class LocatingBuilder : public nlohmann::detail::json_sax_dom_parser<Json> {
public:
    // With true, the base class throws on errors, so Parse needs no check of sax_parse's result.
    explicit LocatingBuilder(Json& result) : json_sax_dom_parser(result, true) { }

    template<class Exception> bool parse_error(std::size_t position, const std::string& token, const Exception& error)
    {
        // Recorded before the base call, because that call throws.
        errorAt = position;
        return json_sax_dom_parser::parse_error(position, token, error);
    }

    std::size_t errorAt = 0;
};

} // namespace

Json Parse(std::string_view text, std::string_view origin)
{
    // Checked before any document is built, so the limit also bounds recursion while building,
    // copying or destroying it.
    if (const auto offset = TooDeepAt(text))
        throw JsonError(WithOrigin(origin,
                            "invalid JSON: arrays and objects nested deeper than " + std::to_string(kMaxNestingDepth)
                                + " levels at byte " + std::to_string(*offset)),
            {}, *offset);
    Json result;
    LocatingBuilder builder(result);
    try {
        Json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const nlohmann::json::exception& error) {
        // Syntax errors and numbers out of range alike; the library counts bytes from 1.
        const std::size_t offset = builder.errorAt > 0 ? builder.errorAt - 1 : 0;
        // The position is turned into a 0-based offset, so errorAt 5 gives 4, and 0 stays 0
        // instead of wrapping. Syntax errors already name line and column in their text; other
        // kinds get the byte offset appended below.
        std::string message = WithOrigin(origin, "invalid JSON: " + detail::Describe(error));
        if (dynamic_cast<const nlohmann::json::parse_error*>(&error) == nullptr)
            message += " at byte " + std::to_string(offset);
        throw JsonError(std::move(message), {}, offset);
    }
    return result;
}

namespace {

std::string Write(const Json& value, int indent)
{
    try {
        // dump throws on strings that are not valid UTF-8, which is the usual way writing fails.
        return value.dump(indent);
    } catch (const nlohmann::json::exception& error) {
        throw JsonError("cannot write JSON: " + detail::Describe(error));
    }
}

} // namespace

std::string WriteCompact(const Json& value) { return Write(value, -1); }

// A negative indent would make dump choose the compact form, so it becomes 0: line breaks without
// indentation.
std::string WritePretty(const Json& value, int indent) { return Write(value, indent < 0 ? 0 : indent); }

} // namespace engine::json
