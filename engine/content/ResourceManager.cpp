/*
 * Turns a location into a running or shared load. ProvideResource picks the provider, looks for a
 * live operation under the same cache key, and otherwise requests the dependencies before it
 * starts a new ProviderOperation. That operation waits for its dependencies, calls the provider
 * once, and gets the outcome back through a ProvideHandle. Destroy takes it out of the cache,
 * gives a successful result back to the provider and then releases the dependencies. The cache
 * holds weak pointers, so being cached does not keep a load alive.
 */
#include "engine/content/ResourceManager.h"

#include "engine/content/ContentError.h"
#include "engine/core/TypeName.h"

namespace engine::content {

namespace {

std::unordered_map<std::string, ResourceManager::ProviderFactory>& Factories()
{
    // A function-local static is built on first use, so factories can be registered from static
    // initialisers in other source files whatever their order.
    static std::unordered_map<std::string, ResourceManager::ProviderFactory> factories;
    return factories;
}

} // namespace

void ResourceManager::RegisterProviderFactory(std::string providerId, ProviderFactory factory)
{
    Factories()[std::move(providerId)] = std::move(factory);
}

ResourceManager::ResourceManager() = default;
ResourceManager::~ResourceManager() = default;

void ResourceManager::AddProvider(std::shared_ptr<IResourceProvider> provider)
{
    if (!provider) {
        return;
    }
    for (auto& existing : providers_) {
        if (existing->ProviderId() == provider->ProviderId()) {
            // Replaces the provider in place. Operations already created hold their own shared
            // pointer, so they complete with, and release through, the provider they started with.
            existing = std::move(provider);
            return;
        }
    }
    providers_.push_back(std::move(provider));
}

// Sees installed providers only; one that so far has just a factory gives nullptr until
// ProvideResource first needs it. The pointer is not an owning one.
IResourceProvider* ResourceManager::GetProvider(std::string_view providerId) const
{
    for (const auto& provider : providers_) {
        if (provider->ProviderId() == providerId) {
            return provider.get();
        }
    }
    return nullptr;
}

std::string ResourceManager::TransformInternalId(const ResourceLocation& location) const
{
    if (transform_) {
        return transform_(location);
    }
    return std::string(location.InternalId());
}

AsyncOperationHandle<> ResourceManager::ProvideResource(const ResourceLocationPtr& location, const ResourceType& type)
{
    if (!location) {
        return CreateCompletedOperation(
            "Resource(null)", {}, false, std::make_exception_ptr(InvalidKeyException("The location is null")));
    }
    // Asking for any type means the location's own type, so such a request shares its load with
    // one that names that type.
    const ResourceType& wanted = type.IsAny() ? location->ResourceType() : type;
    std::shared_ptr<IResourceProvider> provider;
    for (const auto& candidate : providers_) {
        if (candidate->ProviderId() == location->ProviderId()) {
            provider = candidate;
            break;
        }
    }
    if (!provider) {
        // Providers are made on first demand and then installed, so the factory runs once per
        // manager and id. If it returns null, AddProvider ignores that and the error below is
        // reported.
        if (const auto factory = Factories().find(std::string(location->ProviderId())); factory != Factories().end()) {
            provider = factory->second();
            AddProvider(provider);
        }
    }
    if (!provider) {
        return CreateCompletedOperation("Resource(" + std::string(location->PrimaryKey()) + ")", {}, false,
            std::make_exception_ptr(ProviderError("No provider \"" + std::string(location->ProviderId())
                + "\" is registered for \"" + std::string(location->PrimaryKey()) + "\"")));
    }
    // The key uses the transformed id, so locations whose ids transform to the same path share a
    // load if provider, type and dependency hash agree too. The line breaks keep neighbouring
    // parts from running together.
    std::string key = std::string(location->ProviderId()) + '\n' + TransformInternalId(*location) + '\n' + wanted.Name()
        + '\n' + std::to_string(location->DependencyHashCode());
    if (const auto it = cache_.find(key); it != cache_.end()) {
        // An entry can outlive its operation or point to a destroyed one; both cases fall through
        // to a new load that overwrites the entry. A live one gains a reference for the handle
        // returned here.
        if (auto shared = it->second.lock(); shared && !shared->IsDestroyed()) {
            shared->IncrementReferenceCount();
            return AsyncOperationHandle<>(shared);
        }
    }
    // Each handle gathered here is a reference that the new operation gives back in Destroy.
    // Dependencies go through the same cache, so two assets in one bundle share the bundle's load.
    std::vector<AsyncOperationHandle<>> dependencies;
    for (const auto& dependency : location->Dependencies()) {
        dependencies.push_back(ProvideResource(dependency, dependency->ResourceType()));
    }
    auto operation = std::make_shared<ProviderOperation>(
        *this, std::move(provider), location, wanted, std::move(dependencies), key);
    // Filed before Start, so a request for the same key made while the provider runs finds this
    // operation.
    cache_[std::move(key)] = operation;
    operation->Start();
    return AsyncOperationHandle<>(operation);
}

AsyncOperationHandle<> ResourceManager::StartOperation(std::shared_ptr<AsyncOperationBase> operation)
{
    operation->Start();
    return AsyncOperationHandle<>(std::move(operation));
}

AsyncOperationHandle<> ResourceManager::CreateCompletedOperation(
    std::string debugName, std::any result, bool success, std::exception_ptr exception)
{
    return StartOperation(
        std::make_shared<CompletedOperation>(std::move(debugName), std::move(result), success, std::move(exception)));
}

SizeQuery ResourceManager::MakeSizeQuery() const
{
    SizeQuery query;
    // The query captures this manager by pointer and must not be used after it is gone.
    query.transformInternalId = [this](const ResourceLocation& location) { return TransformInternalId(location); };
    query.isCached = cacheQuery_;
    return query;
}

std::int64_t ResourceManager::ComputeSize(const ResourceLocation& location) const
{
    // Null both for a location without data and for data that carries no sizes; either counts as 0
    // bytes.
    const ILocationSizeData* size = location.SizeData();
    return size ? size->ComputeSize(location, MakeSizeQuery()) : 0;
}

void ResourceManager::Forget(const std::string& key, const ProviderOperation* operation)
{
    const auto it = cache_.find(key);
    if (it == cache_.end()) {
        return;
    }
    const auto current = it->second.lock();
    // A newer load may have taken over the key since this operation was destroyed, and its entry
    // must stay. An expired entry is of no use to anyone and goes.
    if (!current || current.get() == operation) {
        cache_.erase(it);
    }
}

ProviderOperation::ProviderOperation(ResourceManager& manager, std::shared_ptr<IResourceProvider> provider,
    ResourceLocationPtr location, ResourceType type, std::vector<AsyncOperationHandle<>> dependencies,
    std::string cacheKey)
    : manager_(&manager),
      provider_(std::move(provider)),
      location_(std::move(location)),
      type_(type),
      dependencies_(std::move(dependencies)),
      cacheKey_(std::move(cacheKey))
{
}

std::string ProviderOperation::DebugName() const
{
    return "Resource<" + ShortTypeName(type_.Name()) + ">(" + std::string(location_->PrimaryKey()) + ")";
}

float ProviderOperation::PercentComplete() const
{
    if (IsDone()) {
        return 1.0f;
    }
    float total = progress ? progress() : 0.0f;
    for (const auto& dependency : dependencies_) {
        total += dependency.PercentComplete();
    }
    // The operation's own work and each dependency weigh the same: own progress 0.5 with
    // dependencies at 1.0 and 0.0 gives 1.5 / 3 = 0.5. The + 1 also rules out a division by zero.
    return total / static_cast<float>(dependencies_.size() + 1);
}

DownloadStatus ProviderOperation::GetDownloadStatus() const
{
    DownloadStatus status = downloadStatus ? downloadStatus() : DownloadStatus {};
    for (const auto& dependency : dependencies_) {
        const DownloadStatus part = dependency.GetDownloadStatus();
        status.TotalBytes += part.TotalBytes;
        status.DownloadedBytes += part.DownloadedBytes;
    }
    // Overrides whatever the callback reported: the bytes may all be there while the provider is
    // still working.
    status.IsDone = IsDone();
    return status;
}

void ProviderOperation::Execute()
{
    // Counts in full before subscribing, so that a callback cannot bring the count to zero while
    // others are still to be added. With three dependencies, one of them done, it starts at 2 and
    // the second callback calls DependenciesDone.
    waitingFor_ = 0;
    for (const auto& dependency : dependencies_) {
        if (!dependency.IsDone()) {
            ++waitingFor_;
        }
    }
    if (waitingFor_ == 0) {
        DependenciesDone();
        return;
    }
    // A weak pointer, so that waiting on a dependency does not keep an abandoned operation alive.
    std::weak_ptr<AsyncOperationBase> weak = shared_from_this();
    for (const auto& dependency : dependencies_) {
        if (dependency.IsDone()) {
            continue;
        }
        dependency.Completed([weak](const AsyncOperationHandle<>&) {
            auto self = std::static_pointer_cast<ProviderOperation>(weak.lock());
            // Also stops callbacks that arrive after InvokeWaitForCompletion has run Execute again
            // and found nothing left to wait for.
            if (!self || self->IsDone() || self->waitingFor_ == 0) {
                return;
            }
            if (--self->waitingFor_ == 0) {
                self->DependenciesDone();
            }
        });
    }
}

void ProviderOperation::DependenciesDone()
{
    // Reached from callbacks and from a blocking wait; the flag makes sure the provider is asked
    // only once.
    if (provided_ || IsDone()) {
        return;
    }
    for (const auto& dependency : dependencies_) {
        // The first failed dependency in list order fails this load, and its message is passed on
        // so the cause stays visible up the chain.
        if (dependency.Status() != AsyncOperationStatus::Succeeded) {
            const auto* op = dependency.Operation().get();
            const std::string why = op ? op->ExceptionMessage() : std::string("the dependency was released");
            CompleteWithError(std::make_exception_ptr(ProviderError(
                "Cannot load " + DebugName() + ": its dependency " + dependency.DebugName() + " failed: " + why)));
            return;
        }
    }
    // Set before the call because a provider may complete, or wait on this operation, inside
    // Provide.
    provided_ = true;
    ProvideHandle handle(std::static_pointer_cast<ProviderOperation>(shared_from_this()));
    try {
        provider_->Provide(handle);
    } catch (...) {
        CompleteWithError(std::current_exception());
    }
}

void ProviderOperation::InvokeWaitForCompletion()
{
    // Finishing the dependencies may already have called the provider through their callbacks. If
    // not, Execute recounts, finds none pending and goes straight on. The provider is then told to
    // block only if it was asked and has not completed.
    for (const auto& dependency : dependencies_) {
        if (!dependency.IsDone()) {
            dependency.WaitForCompletion();
        }
    }
    if (!provided_) {
        Execute();
    }
    if (!IsDone() && provided_) {
        ProvideHandle handle(std::static_pointer_cast<ProviderOperation>(shared_from_this()));
        provider_->WaitForCompletion(handle);
    }
}

void ProviderOperation::Destroy()
{
    // Out of the cache first, so that no new request picks up a load being torn down. The result
    // goes back before the dependencies because it may still rely on them, as an asset does on its
    // bundle. A failed load has no result to give back.
    manager_->Forget(cacheKey_, this);
    if (Status() == AsyncOperationStatus::Succeeded) {
        provider_->Release(*location_, Result());
    }
    for (const auto& dependency : dependencies_) {
        dependency.Release();
    }
}

} // namespace engine::content
