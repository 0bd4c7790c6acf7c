#pragma once
// The locator a catalog is indexed into: key -> locations in catalog order. Code that needs
// every location (the patch flow lists the remote bundles this way) walks it with ForEach.
//
// A key with one location (the usual case: an address) costs one hash-map node and no list;
// labels keep the rest in a list. Keys are views: Add copies the key, AddBorrowed keeps the
// view, which the map's keep-alive storage (a loaded catalog) must back.
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/content/IResourceLocator.h"

namespace engine::content {

class ResourceLocationMap : public IResourceLocator {
public:
    explicit ResourceLocationMap(std::string locatorId, std::size_t expectedKeys = 0);

    const std::string& LocatorId() const override { return locatorId_; }
    void SetLocatorId(std::string locatorId) { locatorId_ = std::move(locatorId); }
    bool Locate(std::string_view key, const ResourceType& type, LocationList& out) const override;

    // Files `location` under `key` after the locations already there.
    void Add(std::string_view key, ResourceLocationPtr location);
    void Add(std::string_view key, const LocationList& locations);
    void AddBorrowed(std::string_view key, ResourceLocationPtr location);
    void Reserve(std::size_t keys)
    {
        slots_.reserve(keys);
        keys_.reserve(keys);
    }
    // Storage that borrowed keys and locations live in; held as long as the map.
    void KeepAlive(std::shared_ptr<const void> storage) { keepAlive_.push_back(std::move(storage)); }

    // Calls `visit` for every key in the order keys were first added, with its locations.
    void ForEach(const std::function<void(std::string_view key, const LocationList& locations)>& visit) const;
    // Calls `visit` for every location under every key (a location under two keys comes twice).
    void ForEachLocation(const std::function<void(const ResourceLocationPtr&)>& visit) const;
    bool Contains(std::string_view key) const { return slots_.find(key) != slots_.end(); }
    std::size_t KeyCount() const { return slots_.size(); }
    const std::vector<std::string_view>& Keys() const { return keys_; }

private:
    struct Slot {
        ResourceLocationPtr first;
        LocationList more;
    };
    Slot& SlotFor(std::string_view key, bool borrowed);

    std::string locatorId_;
    std::unordered_map<std::string_view, Slot> slots_;
    std::vector<std::string_view> keys_;
    std::deque<std::string> ownedKeys_;
    std::vector<std::shared_ptr<const void>> keepAlive_;
};

}  // namespace engine::content
