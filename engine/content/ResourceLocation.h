#pragma once
// One loadable thing as the catalog describes it: an asset inside a bundle, a bundle file, a
// catalog. Locations are immutable once published in a locator and shared by pointer (a bundle
// location is the dependency of every asset it holds), so identity is pointer identity.
//
// The texts are views: a location made with the copying constructor owns a copy of them; one
// that a catalog loader makes shares the catalog's text storage (one buffer for all entries),
// which keeps 100,000-entry catalogs at one allocation per entry.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/LocationData.h"
#include "engine/content/ResourceType.h"

namespace engine::content {

class ResourceLocation;
using ResourceLocationPtr = std::shared_ptr<const ResourceLocation>;
using LocationList = std::vector<ResourceLocationPtr>;

class ResourceLocation {
public:
    // Copies the texts. An empty internal id means "same as the primary key".
    ResourceLocation(std::string_view primaryKey, std::string_view internalId, std::string_view providerId,
        engine::content::ResourceType type);

    // Keeps the views as they are; `textOwner` is the storage they point into, held as long as
    // the location.
    ResourceLocation(std::shared_ptr<const void> textOwner, std::string_view primaryKey, std::string_view internalId,
        std::string_view providerId, engine::content::ResourceType type);

    ResourceLocation(ResourceLocation&&) noexcept = default;
    ResourceLocation& operator=(ResourceLocation&&) noexcept = default;
    ResourceLocation(const ResourceLocation&) = delete;
    ResourceLocation& operator=(const ResourceLocation&) = delete;

    // The address (assets) or file name (bundles) the location was built under.
    std::string_view PrimaryKey() const { return primaryKey_; }
    // What the provider loads: an asset's key inside its bundle, a bundle's file path or URL.
    // This is the catalog's own id; the runtime applies the internal-id transform on use.
    std::string_view InternalId() const { return internalId_.empty() ? primaryKey_ : internalId_; }
    std::string_view ProviderId() const { return providerId_; }
    const engine::content::ResourceType& ResourceType() const { return type_; }

    // The locations that must be loaded first: for an asset, the bundles it lives in.
    const LocationList& Dependencies() const;
    bool HasDependencies() const { return dependencies_ && !dependencies_->empty(); }
    // Combined hash of the dependencies' internal ids; two locations with the same internal id
    // but different bundles are different loads.
    std::size_t DependencyHashCode() const { return dependencyHash_; }

    const std::shared_ptr<const LocationData>& Data() const { return data_; }
    template<class T> const T* DataAs() const { return dynamic_cast<const T*>(data_.get()); }
    // The data as size data, or nullptr when it carries none.
    const ILocationSizeData* SizeData() const { return DataAs<ILocationSizeData>(); }

    // Building; only before the location is shared. One list is shared by every asset that
    // lives in the same bundles.
    void SetDependencies(std::shared_ptr<const LocationList> dependencies);
    // The same with the list's DependencyHash computed once by the caller.
    void SetDependencies(std::shared_ptr<const LocationList> dependencies, std::size_t hash)
    {
        dependencies_ = std::move(dependencies);
        dependencyHash_ = hash;
    }
    static std::size_t DependencyHash(const LocationList& dependencies);
    void SetData(std::shared_ptr<const LocationData> data) { data_ = std::move(data); }

private:
    std::shared_ptr<const void> textOwner_; // a catalog's text storage, or this location's own copy
    std::string_view primaryKey_;
    std::string_view internalId_;
    std::string_view providerId_;
    engine::content::ResourceType type_;
    std::shared_ptr<const LocationList> dependencies_;
    std::size_t dependencyHash_ = 0;
    std::shared_ptr<const LocationData> data_;
};

// A location made with copied texts, ready to share.
ResourceLocationPtr MakeLocation(std::string_view primaryKey, std::string_view internalId, std::string_view providerId,
    const ResourceType& type, LocationList dependencies = {}, std::shared_ptr<const LocationData> data = nullptr);

} // namespace engine::content
