#pragma once
// Small helpers of the timeline components.
#include <map>
#include <memory>
#include <string>

#include "engine/render/Texture2D.h"

namespace Kestro {

class KestroUtils {
public:
    // The texture of a base64-encoded image, decoded once per text while the texture lives; a text
    // that is no base64 image gives a 1 x 1 texture (logged).
    static std::shared_ptr<engine::Texture2D> ImageFromString(const std::string& source);

    static std::map<std::string, std::shared_ptr<engine::Texture2D>>& Cache();
};

} // namespace Kestro
