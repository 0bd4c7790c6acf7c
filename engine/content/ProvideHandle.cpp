/*
 * Passes a provider's questions and its outcome on to the ProviderOperation that the handle holds
 * by shared pointer, so a handle kept for later completion keeps its operation object alive. An
 * empty handle throws std::logic_error where a location or manager is needed, and otherwise gives
 * empty defaults or does nothing.
 */
#include "engine/content/ProvideHandle.h"

#include <stdexcept>

#include "engine/content/ResourceManager.h"

namespace engine::content {

// False for an empty handle and once the operation is done or destroyed, so a provider finishing
// late can test it before building a result.
bool ProvideHandle::IsValid() const { return operation_ && !operation_->IsDestroyed() && !operation_->IsDone(); }

const ResourceLocation& ProvideHandle::Location() const { return *LocationPtr(); }

const ResourceLocationPtr& ProvideHandle::LocationPtr() const
{
    if (!operation_) {
        throw std::logic_error("ProvideHandle: no operation");
    }
    return operation_->Location();
}

const ResourceType& ProvideHandle::Type() const
{
    // Static because a reference is returned, which must outlive the call.
    static const ResourceType any;
    return operation_ ? operation_->Type() : any;
}

std::string ProvideHandle::TransformInternalId() const { return Manager().TransformInternalId(Location()); }

ResourceManager& ProvideHandle::Manager() const
{
    if (!operation_) {
        throw std::logic_error("ProvideHandle: no operation");
    }
    return operation_->Manager();
}

std::vector<std::any> ProvideHandle::GetDependencies() const
{
    std::vector<std::any> out;
    if (!operation_) {
        return out;
    }
    for (const auto& dependency : operation_->Dependencies()) {
        out.push_back(dependency.Result());
    }
    return out;
}

void ProvideHandle::Complete(std::any result, bool success, std::exception_ptr exception) const
{
    if (!operation_) {
        return;
    }
    operation_->ProviderCompleted(std::move(result), success, std::move(exception));
}

void ProvideHandle::SetProgressCallback(std::function<float()> progress) const
{
    if (operation_) {
        operation_->progress = std::move(progress);
    }
}

void ProvideHandle::SetDownloadProgressCallback(std::function<DownloadStatus()> status) const
{
    if (operation_) {
        operation_->downloadStatus = std::move(status);
    }
}

} // namespace engine::content
