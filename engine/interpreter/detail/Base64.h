#pragma once
// Engine-internal: standard base64 (RFC 4648 alphabet, '=' padding) for signatures and keys.
#include <optional>
#include <string>
#include <string_view>

namespace engine::interpreter::detail {

std::string EncodeBase64(std::string_view bytes);
// Only canonical text decodes: whole 4-character groups of the alphabet with at most two '='
// at the end, no whitespace; anything else is nullopt, so one value has one spelling.
std::optional<std::string> DecodeBase64(std::string_view text);

} // namespace engine::interpreter::detail
