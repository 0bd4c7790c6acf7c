/*
 * Turns base64 text into textures and keeps them in a map keyed by that text. ImageFromString
 * looks in the map first and decodes only when no live texture is found there.
 */
#include "Plugins/TweenTimeline/Runtime/KestroUtils.h"

#include <cstdint>
#include <vector>

#include "engine/core/Log.h"

namespace Kestro {
namespace {

// Standard base64 (with or without padding); false on any other character.
bool DecodeBase64(const std::string& text, std::vector<std::uint8_t>& out)
{
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26;
        if (c >= '0' && c <= '9')
            return c - '0' + 52;
        if (c == '+')
            return 62;
        if (c == '/')
            return 63;
        return -1;
    };
    // Each character adds six bits, and a byte is taken from the top once eight are waiting. For
    // "TW", 19 and 22 give 1238 with 12 bits; shifting by 4 yields 77, the letter M, and 4 bits
    // stay.
    std::uint32_t bits = 0;
    int count = 0;
    std::size_t end = text.size();
    while (end > 0 && text[end - 1] == '=')
        --end;
    for (std::size_t i = 0; i < end; ++i) {
        int v = value(text[i]);
        if (v < 0)
            return false;
        bits = (bits << 6) | static_cast<std::uint32_t>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<std::uint8_t>((bits >> count) & 0xff));
        }
    }
    // Fewer than eight bits left over are dropped without an error.
    return true;
}

} // namespace

std::map<std::string, std::shared_ptr<engine::Texture2D>>& KestroUtils::Cache()
{
    static std::map<std::string, std::shared_ptr<engine::Texture2D>> cache;
    return cache;
}

std::shared_ptr<engine::Texture2D> KestroUtils::ImageFromString(const std::string& source)
{
    auto& cache = Cache();
    if (auto it = cache.find(source); it != cache.end() && it->second && !it->second->IsDestroyed())
        return it->second;
    auto texture = std::make_shared<engine::Texture2D>(1, 1);
    std::vector<std::uint8_t> bytes;
    if (!DecodeBase64(source, bytes) || !texture->LoadImage(bytes))
        engine::Log::Warning("KestroUtils.ImageFromString: the text is no base64 image");
    // Stored even after a failed decode, so bad text is logged once and not on every call while
    // its texture lives.
    cache[source] = texture;
    return texture;
}

} // namespace Kestro
