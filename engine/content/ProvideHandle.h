#pragma once
// What a provider gets for one load: the location, the requested type, the transformed internal
// id, the objects its dependencies delivered, and the means to complete. A provider may keep
// the handle (it is a value) and complete later; completing twice, or after the load was
// abandoned, does nothing.
#include <any>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/AsyncOperationBase.h"
#include "engine/content/ResourceLocation.h"

namespace engine::content {

class ProviderOperation;
class ResourceManager;

class ProvideHandle {
public:
    ProvideHandle() = default;
    explicit ProvideHandle(std::shared_ptr<ProviderOperation> operation) : operation_(std::move(operation)) { }

    bool IsValid() const;
    const ResourceLocation& Location() const;
    const ResourceLocationPtr& LocationPtr() const;
    const ResourceType& Type() const;
    // The location's internal id after the runtime's internal-id transform.
    std::string TransformInternalId() const;
    ResourceManager& Manager() const;
    // What each dependency delivered, in the order of Location().Dependencies().
    std::vector<std::any> GetDependencies() const;

    void Complete(std::any result, bool success, std::exception_ptr exception) const;
    // Fails the load with `error` (any exception object, e.g. ProviderError("...")).
    template<class E> void Fail(E error) const { Complete({}, false, std::make_exception_ptr(std::move(error))); }
    // Live figures for PercentComplete and GetDownloadStatus while the load runs.
    void SetProgressCallback(std::function<float()> progress) const;
    void SetDownloadProgressCallback(std::function<DownloadStatus()> status) const;

private:
    std::shared_ptr<ProviderOperation> operation_;
};

} // namespace engine::content
