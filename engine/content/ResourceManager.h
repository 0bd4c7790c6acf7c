#pragma once
// Loads locations through their providers and shares the loads: two requests for the same
// location (same provider, transformed internal id, type and bundles) get the same operation,
// with one more reference; what it provided is released once, when the last reference goes.
// A location's dependencies (its bundles) are loaded first, each through the same sharing.
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/content/AsyncOperationHandle.h"
#include "engine/content/IResourceProvider.h"
#include "engine/content/LocationData.h"
#include "engine/content/ProvideHandle.h"
#include "engine/content/ResourceLocation.h"

namespace engine::content {

using InternalIdTransform = std::function<std::string(const ResourceLocation&)>;
// Whether the bundle cache holds `bundleName` at `hash`.
using BundleCacheQuery = std::function<bool(const std::string& bundleName, const std::string& hash)>;

class ResourceManager {
public:
    ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;
    ~ResourceManager();

    // Registers `provider` under its id, replacing a provider with the same id.
    void AddProvider(std::shared_ptr<IResourceProvider> provider);

    // Providers made on demand, process-wide: a game's own provider that catalogs name registers
    // its factory once, and the first load of a location with that provider id adds one to the
    // resource manager that loads it.
    using ProviderFactory = std::function<std::shared_ptr<IResourceProvider>()>;
    static void RegisterProviderFactory(std::string providerId, ProviderFactory factory);
    IResourceProvider* GetProvider(std::string_view providerId) const;
    const std::vector<std::shared_ptr<IResourceProvider>>& Providers() const { return providers_; }

    // The hook through which every internal id passes before a provider sees it (and before
    // size data decides whether a bundle is remote). Empty: ids are used as they are.
    void SetInternalIdTransform(InternalIdTransform transform) { transform_ = std::move(transform); }
    const InternalIdTransform& GetInternalIdTransform() const { return transform_; }
    std::string TransformInternalId(const ResourceLocation& location) const;

    // Loads `location` as `type` (the location's own type when empty); the handle holds one
    // reference. A location whose provider id names no provider gives a failed handle.
    AsyncOperationHandle<> ProvideResource(const ResourceLocationPtr& location, const ResourceType& type = {});
    // Starts an operation of the caller's making and hands out its first reference.
    AsyncOperationHandle<> StartOperation(std::shared_ptr<AsyncOperationBase> operation);
    // An operation with a known outcome (completes from the work queue).
    AsyncOperationHandle<> CreateCompletedOperation(
        std::string debugName, std::any result, bool success, std::exception_ptr exception = nullptr);

    // The bundle cache's answer to "is this bundle version cached"; unset: nothing is cached.
    void SetBundleCacheQuery(BundleCacheQuery query) { cacheQuery_ = std::move(query); }
    SizeQuery MakeSizeQuery() const;
    // Bytes still to download for `location` (0 without size data).
    std::int64_t ComputeSize(const ResourceLocation& location) const;

    // Loads that are currently shared (tests use it to see that nothing is left loaded).
    std::size_t ActiveLoadCount() const { return cache_.size(); }

private:
    friend class ProviderOperation;
    void Forget(const std::string& key, const ProviderOperation* operation);

    std::vector<std::shared_ptr<IResourceProvider>> providers_;
    InternalIdTransform transform_;
    BundleCacheQuery cacheQuery_;
    std::unordered_map<std::string, std::weak_ptr<ProviderOperation>> cache_;
};

// The operation behind ProvideResource; exposed for ProvideHandle.
class ProviderOperation final : public AsyncOperationBase {
public:
    ProviderOperation(ResourceManager& manager, std::shared_ptr<IResourceProvider> provider,
        ResourceLocationPtr location, ResourceType type, std::vector<AsyncOperationHandle<>> dependencies,
        std::string cacheKey);

    std::string DebugName() const override;
    float PercentComplete() const override;
    DownloadStatus GetDownloadStatus() const override;

    const ResourceLocationPtr& Location() const { return location_; }
    const ResourceType& Type() const { return type_; }
    ResourceManager& Manager() const { return *manager_; }
    const std::vector<AsyncOperationHandle<>>& Dependencies() const { return dependencies_; }

    void ProviderCompleted(std::any result, bool success, std::exception_ptr exception)
    {
        Complete(std::move(result), success, std::move(exception));
    }
    std::function<float()> progress;
    std::function<DownloadStatus()> downloadStatus;

protected:
    void Execute() override;
    void InvokeWaitForCompletion() override;
    void Destroy() override;

private:
    void DependenciesDone();

    ResourceManager* manager_;
    std::shared_ptr<IResourceProvider> provider_;
    ResourceLocationPtr location_;
    ResourceType type_;
    std::vector<AsyncOperationHandle<>> dependencies_;
    std::string cacheKey_;
    std::size_t waitingFor_ = 0;
    bool provided_ = false;
};

} // namespace engine::content
