#include "engine/web/LocalFileUrl.h"

#include <cctype>
#include <filesystem>

namespace engine::web {

bool HasUrlScheme(std::string_view text)
{
    auto end = text.find("://");
    // A leading "://" has an empty scheme and counts as a path.
    if (end == std::string_view::npos || end == 0)
        return false;
    if (!std::isalpha(static_cast<unsigned char>(text[0])))
        return false;
    for (std::size_t i = 1; i < end; ++i) {
        char c = text[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return true;
}

std::optional<std::string> LocalFileUrl(std::string_view pathOrUrl)
{
    if (HasUrlScheme(pathOrUrl))
        return std::nullopt;
    std::error_code ec;
    std::filesystem::path path(pathOrUrl);
    auto absolute = std::filesystem::absolute(path, ec);
    // If the absolute form cannot be found, the path is used as given.
    std::string text = (ec ? path : absolute).lexically_normal().generic_string();
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            url += static_cast<char>(c);
            continue;
        }
        // Two hex digits per byte: a space, 0x20, becomes %20.
        url += '%';
        url += kHex[c >> 4];
        url += kHex[c & 0xF];
    }
    return url;
}

} // namespace engine::web
