/*
 * Makes the failed operation that a reference returns for a second load, and reads references from
 * JSON.
 */
#include "engine/content/AssetReference.h"

#include "engine/content/ContentError.h"
#include "engine/content/ResourceManager.h"

namespace engine::content {

AsyncOperationHandle<> AssetReference::AlreadyLoaded() const
{
    return Content::GetResourceManager().CreateCompletedOperation("AssetReference(" + address_ + ")", {}, false,
        std::make_exception_ptr(ContentError(
            "The asset reference \"" + address_ + "\" is already loaded; its load is its OperationHandle")));
}

void from_json(const engine::json::Json& json, AssetReference& reference)
{
    if (json.is_null()) {
        reference = AssetReference();
        return;
    }
    if (!json.is_string()) {
        throw engine::json::JsonError(
            std::string("an asset reference must be an address string or null, not ") + json.type_name());
    }
    // An empty string is accepted and gives the same reference as null, which to_json writes back
    // as null.
    reference = AssetReference(json.get<std::string>());
}

} // namespace engine::content
