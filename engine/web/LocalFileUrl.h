#pragma once
// Local paths travel through the same requests as web addresses: a text without a URL scheme is a
// file path, which becomes a file:// URL of its absolute form with every byte outside the unreserved
// characters and '/' percent-encoded (so spaces, '%', '?' and '#' in names stay part of the path).
#include <optional>
#include <string>
#include <string_view>

namespace engine::web {

// True when `text` starts with a URL scheme followed by "://" ("https://", "file://").
bool HasUrlScheme(std::string_view text);

// The file:// URL of a path; nullopt for a text that is already a URL. Relative paths are taken
// from the current folder.
std::optional<std::string> LocalFileUrl(std::string_view pathOrUrl);

} // namespace engine::web
