/*
 * Formats an object's address as text, the last-resort label in quadtree messages.
 */
#include "ScriptsGameCore/Quadtree/QuadtreeText.h"

#include <cstdio>

namespace GameCore {

std::string QuadtreeAddressText(const void* object)
{
    char text[32];
    std::snprintf(text, sizeof text, "object@%p", object);
    return text;
}

} // namespace GameCore
