#pragma once
// The locator a catalog is indexed into: key -> locations in catalog order. Code that needs
// every location (the patch flow lists the remote bundles this way) walks it with ForEach.
//
// A key with one location (the usual case: an address) keeps it inline, labels keep the rest
// in a list. Keys are views: Add copies the key, AddBulk keeps the views, which the bulk
// owner (a loaded catalog's storage) must back. A catalog comes in one AddBulk, which files its
// keys in one flat open-addressing table of indices (one pass, no sort, no node per key) and
// its locations as plain pointers under one owner: indexing a large catalog was dominated by
// per-key node inserts, then by sorting, and a shared pointer per entry costs an atomic
// increment and 16 bytes each. Pointers handed out share the owner.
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
        const ResourceLocation* location;
    };
    // Files many (key, location) pairs at once, in their order. `owner` holds the locations and
    // the texts of the keys, which are borrowed; it is kept as long as the map and shared by
    // every pointer to those locations the map hands out.
    void AddBulk(std::shared_ptr<const void> owner, std::vector<BulkEntry> entries);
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
    // A key of the bulk part (its text is keys_ at the same index): its locations are entries of
    // bulkEntries_, the first inline, any further ones (labels) in bulkMore_[more - 1].
    struct BulkKey {
        std::uint32_t first;
        std::uint32_t more; // 0 = no further locations
    };
    // One slot of the open-addressing table: a bulkKeys_ index + 1 (0 = free) and the high half
    // of the key's hash, which settles nearly every probe without touching the key itself.
    struct BulkSlot {
        std::uint32_t key = 0;
        std::uint32_t tag = 0;
    };
    // Position in bulkTable_ that holds `key`, or the free one where it would go.
    std::size_t BulkProbe(std::string_view key, std::size_t hash) const;
    const BulkKey* FindBulk(std::string_view key) const;
    ResourceLocationPtr BulkLocation(std::uint32_t entry) const { return {bulkOwner_, bulkEntries_[entry].location}; }
    Slot* FindSlot(std::string_view key);
    Slot& SlotFor(std::string_view key);
    template<class Visit> void VisitKey(std::string_view key, Visit&& visit) const;

    std::string locatorId_;
    std::unordered_map<std::string_view, Slot> slots_;
    std::shared_ptr<const void> bulkOwner_;
    std::vector<BulkEntry> bulkEntries_; // AddBulk order, for ForEachLocation
    std::vector<BulkKey> bulkKeys_; // first-added order, the first entries of keys_
    std::vector<BulkSlot> bulkTable_; // size a power of two, at most half full
    std::vector<std::vector<std::uint32_t>> bulkMore_;
    std::vector<std::pair<std::string_view, ResourceLocationPtr>> added_; // Add order, for ForEachLocation
    std::vector<std::string_view> keys_;
    std::deque<std::string> ownedKeys_;
    std::vector<std::shared_ptr<const void>> keepAlive_;
};

} // namespace engine::content
