/*
 * Builds the full error text from a bare detail and a dotted key path, and keeps both parts so
 * that the path can grow outwards.
 */
#include "engine/json/JsonError.h"

#include <utility>

namespace engine::json {
namespace {

std::string ComposeMessage(const std::string& detail, const std::string& key)
{
    if (key.empty()) {
        return detail;
    }
    return "JSON key \"" + key + "\": " + detail;
}

} // namespace

// The base class is initialised first, so the message is composed before detail and key are moved
// away.
JsonError::JsonError(std::string detail, std::string key, std::optional<std::size_t> offset)
    : std::runtime_error(ComposeMessage(detail, key)), _detail(std::move(detail)), _key(std::move(key)), _offset(offset)
{
}

JsonError JsonError::WithOuterKey(std::string_view outerKey) const
{
    std::string path(outerKey);
    if (!_key.empty()) {
        path += '.';
        path += _key;
    }
    // Starts again from the bare detail, so the message gets one prefix: "code" seen from "items"
    // becomes "items.code".
    return JsonError(_detail, std::move(path), _offset);
}

} // namespace engine::json
