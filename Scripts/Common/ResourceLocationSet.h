#pragma once
// A set of content locations by identity (a location is shared by pointer, so the same bundle
// listed under several keys is one entry), enumerated in the order the entries were added.
// The patch flow turns the set into its download list; keeping the catalog's order makes that
// list, its log and its download order the same from run to run.
#include <cstddef>
#include <unordered_set>

#include "engine/content/ResourceLocation.h"

namespace GameCore {

class ResourceLocationSet {
public:
    using const_iterator = engine::content::LocationList::const_iterator;

    // False (nothing added) for a null location or one already in the set.
    bool Add(const engine::content::ResourceLocationPtr& location)
    {
        if (!location || !_index.insert(location.get()).second) {
            return false;
        }
        _items.push_back(location);
        return true;
    }
    bool Contains(const engine::content::ResourceLocationPtr& location) const
    {
        return location && _index.count(location.get()) != 0;
    }
    std::size_t Count() const { return _items.size(); }
    bool Empty() const { return _items.empty(); }
    void Clear()
    {
        _items.clear();
        _index.clear();
    }

    const engine::content::LocationList& Items() const { return _items; }
    const_iterator begin() const { return _items.begin(); }
    const_iterator end() const { return _items.end(); }

private:
    engine::content::LocationList _items;
    std::unordered_set<const engine::content::ResourceLocation*> _index;
};

} // namespace GameCore
