#pragma once
// A provider loads what one kind of location names (bundle files, assets inside bundles,
// in-memory assets) and releases it again. The resource manager picks the provider by the
// location's provider id; a game can plug in its own (an encrypted-bundle provider keeps the
// standard bundle provider's id and replaces it).
#include <any>
#include <string_view>

#include "engine/content/ResourceLocation.h"

namespace engine::content {

class ProvideHandle;

class IResourceProvider {
public:
    virtual ~IResourceProvider() = default;

    virtual std::string_view ProviderId() const = 0;
    // Loads handle.Location() and completes the handle, now or later (on the main thread).
    virtual void Provide(ProvideHandle& handle) = 0;
    // Gives back what Provide delivered for `location`.
    virtual void Release(const ResourceLocation& location, const std::any& asset) = 0;
    // Called when the caller waits synchronously and the load has not completed by running the
    // engine's work queue: finish it now if the provider can. The default does nothing.
    virtual void WaitForCompletion(ProvideHandle& /*handle*/) { }
};

} // namespace engine::content
