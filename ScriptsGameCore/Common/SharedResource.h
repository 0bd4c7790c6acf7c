#pragma once
// Reference-counted sharing of one content asset: a SharedResource holds the asset reference and
// counts the handles that use it; each SharedResourceHandle is one user's share, through which it
// starts or joins the load and reads the asset; SharedResourceMap files resources under a key and
// releases those nobody uses any more. A handle only gives up its share; the map releases assets.
//
//     GameCore::SharedResourceMap<std::string, engine::text::FontAsset> fonts;
//     auto handle = fonts.Add("title", engine::content::AssetReference("Fonts/Title.asset"));
//     handle->Load([&] { Show(handle->asset()); });    // called once the load succeeds
//     handle->Dispose();                              // or let the handle go
//     fonts.ClearUnused();                            // releases what no handle holds
//
// A handle that is disposed (or destroyed) while the load runs is never called back: every
// completion registration it made is removed.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/content/AssetReference.h"
#include "engine/core/Event.h"

namespace GameCore {

class SharedResource {
public:
    explicit SharedResource(engine::content::AssetReference assetRef);
    SharedResource(const SharedResource&) = delete;
    SharedResource& operator=(const SharedResource&) = delete;

    void IncreaseRef() { ++_refCount; }
    void DecreaseRef() { --_refCount; }
    int RefCount() const { return _refCount; }

    engine::Event<>& OnDispose() { return *_onDispose; }

    // Releases the asset (logging "Release asset: {0}") when a load was started, drops the
    // reference and detaches every handle. A second call does nothing.
    void Dispose();

    // None after disposal.
    engine::content::AssetReference* assetRef() { return _disposed ? nullptr : &_assetRef; }

private:
    engine::content::AssetReference _assetRef;
    bool _disposed = false;
    int _refCount = 0;
    std::unique_ptr<engine::Event<>> _onDispose = std::make_unique<engine::Event<>>();
};

namespace detail {
// The type-independent part of a handle.
class SharedResourceShare {
public:
    explicit SharedResourceShare(std::shared_ptr<SharedResource> resource);
    SharedResourceShare(const SharedResourceShare&) = delete;
    SharedResourceShare& operator=(const SharedResourceShare&) = delete;
    ~SharedResourceShare();

    // `start` begins the reference's load as the handle's asset type.
    void Load(std::function<void()> onComplete, const std::function<void(engine::content::AssetReference&)>& start);
    bool isReady() const;
    engine::content::AssetReference* Reference() const;
    void Dispose();

private:
    struct State {
        std::vector<std::function<void()>> onLoadCompleted;
    };
    void Detach();

    std::shared_ptr<SharedResource> _sharedResource;
    std::shared_ptr<State> _state = std::make_shared<State>();
    // Completion registrations on load handles, removed on disposal.
    std::vector<std::pair<engine::content::AsyncOperationHandle<>, engine::content::AsyncOperationBase::CallbackId>>
        _registrations;
};
} // namespace detail

template<class TAssetType> class SharedResourceHandle {
public:
    explicit SharedResourceHandle(std::shared_ptr<SharedResource> resource) : _share(std::move(resource)) { }

    // Starts the load, or joins the one that runs; `onComplete` (may be empty) is called once
    // when that load succeeds. A load that already ended is not started again and calls nothing.
    void Load(std::function<void()> onComplete = {})
    {
        _share.Load(std::move(onComplete),
            [](engine::content::AssetReference& reference) { reference.LoadAssetAsync<TAssetType>(); });
    }
    // Attached, and the load was started and has ended (successfully or not).
    bool isReady() const { return _share.isReady(); }
    // The loaded asset when it is a TAssetType; none when detached, not loaded or failed.
    engine::Ref<TAssetType> asset() const
    {
        auto* reference = _share.Reference();
        return reference ? reference->template Asset<TAssetType>() : engine::Ref<TAssetType>();
    }
    void Dispose() { _share.Dispose(); }

private:
    detail::SharedResourceShare _share;
};

template<class TKeyType, class TAssetType> class SharedResourceMap {
public:
    // A new handle on the resource under `key`, made from `assetRef` when the key is new.
    std::unique_ptr<SharedResourceHandle<TAssetType>> Add(const TKeyType& key, engine::content::AssetReference assetRef)
    {
        if (auto* existing = Find(key))
            return std::make_unique<SharedResourceHandle<TAssetType>>(*existing);
        _sharedResources.emplace_back(key, std::make_shared<SharedResource>(std::move(assetRef)));
        return std::make_unique<SharedResourceHandle<TAssetType>>(_sharedResources.back().second);
    }
    // A new handle on the resource under `key`; none when the key is absent.
    std::unique_ptr<SharedResourceHandle<TAssetType>> Get(const TKeyType& key)
    {
        auto* existing = Find(key);
        return existing ? std::make_unique<SharedResourceHandle<TAssetType>>(*existing) : nullptr;
    }
    // Disposes every resource (live handles detach) and empties the map.
    void ClearAll()
    {
        auto resources = std::move(_sharedResources);
        _sharedResources.clear();
        for (auto& [key, resource] : resources)
            resource->Dispose();
    }
    // Disposes and removes every resource whose count is exactly 0.
    void ClearUnused()
    {
        std::vector<std::shared_ptr<SharedResource>> unused;
        std::erase_if(_sharedResources, [&](const auto& entry) {
            if (entry.second->RefCount() != 0)
                return false;
            unused.push_back(entry.second);
            return true;
        });
        for (auto& resource : unused)
            resource->Dispose();
    }
    std::size_t Count() const { return _sharedResources.size(); }

private:
    std::shared_ptr<SharedResource>* Find(const TKeyType& key)
    {
        for (auto& entry : _sharedResources)
            if (entry.first == key)
                return &entry.second;
        return nullptr;
    }

    // In the order of adding, so releases run in that order.
    std::vector<std::pair<TKeyType, std::shared_ptr<SharedResource>>> _sharedResources;
};

} // namespace GameCore
