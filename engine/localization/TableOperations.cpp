/*
 * Builds the content operations behind table loading. A load first asks the resource locators
 * whether the address exists; if none knows it, the caller gets an already failed handle with a
 * readable message instead of a content error about an address. Waiting for several loads is an
 * operation of its own that counts completions down to zero, and it succeeds even when a load
 * failed, so callers must check their own handles for errors.
 */
#include "engine/localization/TableOperations.h"

#include "engine/content/ContentError.h"

namespace engine::localization::detail {
namespace {

using content::AsyncOperationHandle;

class WaitForAllOperation final : public content::AsyncOperationBase {
public:
    WaitForAllOperation(std::string debugName, std::vector<AsyncOperationHandle<>> handles)
        : debugName_(std::move(debugName)), handles_(std::move(handles))
    {
    }
    std::string DebugName() const override { return debugName_; }
    float PercentComplete() const override
    {
        // The list is emptied on finishing, so an empty list means either done (1) or not yet run
        // (0); this also keeps the division below from dividing by zero. With one load done and
        // another at 0.5 the result is 0.75.
        if (handles_.empty())
            return IsDone() ? 1.0f : 0.0f;
        float sum = 0;
        for (const auto& h : handles_)
            sum += h.IsDone() ? 1.0f : h.PercentComplete();
        return sum / static_cast<float>(handles_.size());
    }

protected:
    void Execute() override
    {
        // The full count must be set before the first subscription, because each callback
        // decrements it and the one that reaches zero finishes the operation.
        pending_ = handles_.size();
        // With no handles no callback would ever arrive, so the operation has to finish here.
        if (pending_ == 0) {
            Finish();
            return;
        }
        // The callbacks hold a weak pointer so that a pending load does not keep this operation
        // alive; if it is gone by then, the callback does nothing.
        std::weak_ptr<AsyncOperationBase> weak = shared_from_this();
        for (const auto& handle : handles_) {
            handle.Completed([weak](AsyncOperationHandle<>) {
                auto self = std::static_pointer_cast<WaitForAllOperation>(weak.lock());
                if (self && --self->pending_ == 0)
                    self->Finish();
            });
        }
    }
    void InvokeWaitForCompletion() override
    {
        for (const auto& handle : handles_)
            handle.WaitForCompletion();
    }
    void Destroy() override { ReleaseAll(); }

private:
    void Finish()
    {
        ReleaseAll();
        // Reports success with no value and no exception, whatever the outcome of the handles.
        Complete(std::any(), true, nullptr);
    }
    // Called on finishing and again on destruction; emptying the list makes the second call a
    // no-op, so no handle is released twice.
    void ReleaseAll()
    {
        for (const auto& handle : handles_)
            handle.Release();
        handles_.clear();
    }

    std::string debugName_;
    std::vector<AsyncOperationHandle<>> handles_;
    std::size_t pending_ = 0;
};

bool Locate(std::string_view address, const content::ResourceType& type)
{
    // The locations found are thrown away: only whether some locator knows the address and type
    // matters here.
    content::LocationList found;
    for (const auto& locator : content::Content::ResourceLocators())
        if (locator && locator->Locate(address, type, found))
            return true;
    return false;
}

} // namespace

AsyncOperationHandle<> FailedTableLoadUntyped(std::string_view kind, std::string_view name, std::string_view code)
{
    std::string message;
    // The order of the checks picks the most basic cause: an empty name is reported even when the
    // locale code is empty too.
    if (name.empty())
        message = "Localization: no " + std::string(kind) + " is named.";
    else if (code.empty())
        message = "Localization: the " + std::string(kind) + " '" + std::string(name)
            + "' cannot load: no locale is selected.";
    else
        message = "Localization: there is no " + std::string(kind) + " '" + std::string(name) + "' for the locale '"
            + std::string(code) + "'.";
    // The error travels inside a completed handle rather than being thrown, so callers handle it
    // like any other failed load.
    return content::Content::GetResourceManager().CreateCompletedOperation("Localization table " + std::string(name),
        std::any(), false, std::make_exception_ptr(content::InvalidKeyException(message)));
}

AsyncOperationHandle<> LoadLocalizedTableUntyped(std::string_view address, const content::ResourceType& type,
    std::string_view kind, std::string_view name, std::string_view code)
{
    if (!Locate(address, type))
        return FailedTableLoadUntyped(kind, name, code);
    return content::Content::LoadAssetByKey(address, type);
}

AsyncOperationHandle<> WaitForAll(std::string debugName, std::vector<AsyncOperationHandle<>> handles)
{
    return content::Content::GetResourceManager().StartOperation(
        std::make_shared<WaitForAllOperation>(std::move(debugName), std::move(handles)));
}

} // namespace engine::localization::detail
