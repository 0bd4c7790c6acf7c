#pragma once
// The locator a catalog is indexed into: key -> locations in catalog order. Code that needs
// every location (the patch flow lists the remote bundles this way) walks it with ForEach.
//
// A key with one location (the usual case: an address) keeps it inline, labels keep the rest
// in a list. Keys are views: Add copies the key, AddBulk keeps the views, which the map's
// keep-alive storage (a loaded catalog) must back. A catalog comes in one AddBulk, which files
// its keys in a hash-sorted array (built with one sort, searched by binary search) instead of
// one hash-map node per key: indexing a large catalog is dominated by those node inserts.
#include <cstddef>
#include <cstdint>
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
    struct BulkEntry {
        std::string_view key;
        ResourceLocationPtr location;
    };
    // Files many (key, location) pairs at once, in their order; the keys are borrowed.
    void AddBulk(std::vector<BulkEntry> entries);
    // Storage that borrowed keys and locations live in; held as long as the map.
    void KeepAlive(std::shared_ptr<const void> storage) { keepAlive_.push_back(std::move(storage)); }

    // Calls `visit` for every key in the order keys were first added, with its locations.
    void ForEach(const std::function<void(std::string_view key, const LocationList& locations)>& visit) const;
    // Calls `visit` for every (key, location) pair in the order they were added (a location under
    // two keys comes twice).
    void ForEachLocation(const std::function<void(const ResourceLocationPtr&)>& visit) const;
    bool Contains(std::string_view key) const;
    std::size_t KeyCount() const { return keys_.size(); }
    const std::vector<std::string_view>& Keys() const { return keys_; }

private:
    struct Slot {
        ResourceLocationPtr first;
        LocationList more;
    };
    // A key of the bulk part: its locations are entries of bulkEntries_.
    struct BulkSlot {
        std::size_t hash;
        std::string_view key;
        std::uint32_t first;
        std::vector<std::uint32_t> more;
    };
    const BulkSlot* FindBulk(std::string_view key) const;
    Slot* FindSlot(std::string_view key);
    Slot& SlotFor(std::string_view key);
    template<class Visit> void VisitKey(std::string_view key, Visit&& visit) const;

    std::string locatorId_;
    std::unordered_map<std::string_view, Slot> slots_;
    std::vector<BulkSlot> bulk_; // sorted by hash
    std::vector<BulkEntry> bulkEntries_;
    std::vector<std::pair<std::string_view, ResourceLocationPtr>> added_; // Add order, for ForEachLocation
    std::vector<std::string_view> keys_;
    std::deque<std::string> ownedKeys_;
    std::vector<std::shared_ptr<const void>> keepAlive_;
};

} // namespace engine::content
