/*
 * Ties the life of one content asset to the shares that use it. A share raises the count and
 * subscribes to the resource's dispose event when it is built, then queues its callbacks on the
 * running load. The link ends from either side: the share's own Dispose lowers the count and
 * unsubscribes, while disposing the resource fires the event and makes the shares detach.
 */
#include "ScriptsGameCore/Common/SharedResource.h"

#include "engine/core/Log.h"

namespace GameCore {

SharedResource::SharedResource(engine::content::AssetReference assetRef) : _assetRef(std::move(assetRef)) { }

void SharedResource::Dispose()
{
    if (!_disposed && _assetRef.IsValid()) {
        engine::Ref<engine::Object> asset = _assetRef.Asset();
        std::string shown = asset ? asset->GetName() + " (" + engine::TypeNameOf(typeid(*asset)) + ")" : std::string();
        engine::Log::Info("Release asset: " + shown);
        _assetRef.ReleaseAsset();
    }
    // Set before the subscribers run, so assetRef() already gives null while they detach.
    _disposed = true;
    _assetRef = engine::content::AssetReference();
    if (_onDispose->Count() == 0)
        return;
    // Taken first, so the event is empty while the handles detach.
    auto subscribers = std::exchange(_onDispose, std::make_unique<engine::Event<>>());
    subscribers->Invoke();
}

namespace detail {

SharedResourceShare::SharedResourceShare(std::shared_ptr<SharedResource> resource)
    : _sharedResource(std::move(resource))
{
    // A null resource makes a share that is detached from the start: Load warns and returns, and
    // isReady is false.
    if (!_sharedResource)
        return;
    _sharedResource->IncreaseRef();
    _sharedResource->OnDispose().Add(engine::Delegate<void()>::WithIdentity(this, 0, [this] { Detach(); }));
}

SharedResourceShare::~SharedResourceShare() { Dispose(); }

engine::content::AssetReference* SharedResourceShare::Reference() const
{
    return _sharedResource ? _sharedResource->assetRef() : nullptr;
}

bool SharedResourceShare::isReady() const
{
    auto* reference = Reference();
    return reference && reference->IsValid() && reference->IsDone();
}

void SharedResourceShare::Load(
    std::function<void()> onComplete, const std::function<void(engine::content::AssetReference&)>& start)
{
    auto* reference = Reference();
    if (!reference) {
        engine::Log::Warning("Shared resource is disposed.");
        return;
    }
    if (reference->IsValid() && reference->IsDone())
        return;
    if (!reference->RuntimeKeyIsValid()) {
        engine::Log::Warning("Invalid asset reference.");
        return;
    }
    if (!reference->IsValid())
        start(*reference);
    engine::content::AsyncOperationHandle<> handle = reference->OperationHandle();
    std::weak_ptr<State> weak = _state;
    // Captures the state weakly, so the callback neither keeps a destroyed share's state alive nor
    // touches it. Repeated Load calls register again, but the first completion takes the whole
    // queue and later ones find it empty.
    auto id = handle.Completed([weak](engine::content::AsyncOperationHandle<> done) {
        auto state = weak.lock();
        if (!state || state->onLoadCompleted.empty())
            return;
        // Moved out before the calls, so a callback that loads or disposes cannot alter the list
        // being walked. A failed load drops the callbacks uncalled.
        auto callbacks = std::move(state->onLoadCompleted);
        state->onLoadCompleted.clear();
        if (done.Status() != engine::content::AsyncOperationStatus::Succeeded)
            return;
        for (auto& callback : callbacks)
            callback();
    });
    if (id != 0)
        _registrations.emplace_back(handle, id);
    if (onComplete)
        _state->onLoadCompleted.push_back(std::move(onComplete));
}

void SharedResourceShare::Dispose()
{
    if (!_sharedResource)
        return;
    _sharedResource->DecreaseRef();
    // Matched by the identity (this, 0) given at subscription, so the empty body is irrelevant. It
    // must precede Detach, which drops the resource pointer.
    _sharedResource->OnDispose().Remove(engine::Delegate<void()>::WithIdentity(this, 0, [] {}));
    Detach();
}

void SharedResourceShare::Detach()
{
    for (auto& [handle, id] : _registrations)
        handle.RemoveCompleted(id);
    _registrations.clear();
    _sharedResource.reset();
    _state->onLoadCompleted.clear();
}

} // namespace detail
} // namespace GameCore
