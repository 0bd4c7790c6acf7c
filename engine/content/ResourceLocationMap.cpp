#include "engine/content/ResourceLocationMap.h"

namespace engine::content {

ResourceLocationMap::ResourceLocationMap(std::string locatorId, std::size_t expectedKeys)
    : locatorId_(std::move(locatorId))
{
    slots_.reserve(expectedKeys);
    keys_.reserve(expectedKeys);
}

bool ResourceLocationMap::Locate(std::string_view key, const ResourceType& type, LocationList& out) const
{
    const auto it = slots_.find(key);
    if (it == slots_.end()) {
        return false;
    }
    bool found = false;
    const auto take = [&](const ResourceLocationPtr& location) {
        if (type.Admits(location->ResourceType())) {
            out.push_back(location);
            found = true;
        }
    };
    take(it->second.first);
    for (const auto& location : it->second.more) {
        take(location);
    }
    return found;
}

ResourceLocationMap::Slot& ResourceLocationMap::SlotFor(std::string_view key, bool borrowed)
{
    if (borrowed) {
        // One hash lookup: loading a large catalog spends its time here.
        const auto [it, added] = slots_.try_emplace(key);
        if (added) {
            keys_.push_back(key);
        }
        return it->second;
    }
    const auto it = slots_.find(key);
    if (it != slots_.end()) {
        return it->second;
    }
    const std::string_view stored = ownedKeys_.emplace_back(key);
    keys_.push_back(stored);
    return slots_.emplace(stored, Slot{}).first->second;
}

void ResourceLocationMap::Add(std::string_view key, ResourceLocationPtr location)
{
    Slot& slot = SlotFor(key, false);
    if (!slot.first) {
        slot.first = std::move(location);
        return;
    }
    slot.more.push_back(std::move(location));
}

void ResourceLocationMap::AddBorrowed(std::string_view key, ResourceLocationPtr location)
{
    Slot& slot = SlotFor(key, true);
    if (!slot.first) {
        slot.first = std::move(location);
        return;
    }
    slot.more.push_back(std::move(location));
}

void ResourceLocationMap::Add(std::string_view key, const LocationList& locations)
{
    for (const auto& location : locations) {
        Add(key, location);
    }
}

void ResourceLocationMap::ForEach(
    const std::function<void(std::string_view key, const LocationList& locations)>& visit) const
{
    LocationList list;
    for (const auto key : keys_) {
        const Slot& slot = slots_.find(key)->second;
        list.clear();
        list.push_back(slot.first);
        list.insert(list.end(), slot.more.begin(), slot.more.end());
        visit(key, list);
    }
}

void ResourceLocationMap::ForEachLocation(const std::function<void(const ResourceLocationPtr&)>& visit) const
{
    for (const auto key : keys_) {
        const Slot& slot = slots_.find(key)->second;
        visit(slot.first);
        for (const auto& location : slot.more) {
            visit(location);
        }
    }
}

}  // namespace engine::content
