#pragma once
// A source of locations by key (an address or a label). The runtime asks every installed
// locator in order and merges what they find.
#include <string>
#include <string_view>

#include "engine/content/ResourceLocation.h"

namespace engine::content {

class IResourceLocator {
public:
    virtual ~IResourceLocator() = default;
    virtual const std::string& LocatorId() const = 0;
    // Appends the locations under `key` that `type` admits (any type when empty) to `out`;
    // true when at least one was appended.
    virtual bool Locate(std::string_view key, const ResourceType& type, LocationList& out) const = 0;
};

} // namespace engine::content
