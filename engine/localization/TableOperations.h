#pragma once
// Content operations the databases share: loading a table by its address with an error that
// names the table and the locale, and waiting for several loads at once.
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/AsyncOperationHandle.h"
#include "engine/content/Content.h"

namespace engine::localization::detail {

// A failed handle: "there is no <kind> '<name>' for the locale '<code>'" (or "no locale is
// selected" / "no table is named").
content::AsyncOperationHandle<> FailedTableLoadUntyped(
    std::string_view kind, std::string_view name, std::string_view code);
// The load of the table at `address`, or the failed handle above when content has no such table.
content::AsyncOperationHandle<> LoadLocalizedTableUntyped(std::string_view address, const content::ResourceType& type,
    std::string_view kind, std::string_view name, std::string_view code);

template<class T>
content::AsyncOperationHandle<T> FailedTableLoad(std::string_view kind, std::string_view name, std::string_view code)
{
    return FailedTableLoadUntyped(kind, name, code).template Convert<T>();
}

template<class T>
content::AsyncOperationHandle<T> LoadLocalizedTable(
    std::string_view address, std::string_view kind, std::string_view name, std::string_view code)
{
    return LoadLocalizedTableUntyped(address, content::ResourceTypeOf<T>(), kind, name, code).template Convert<T>();
}

// Completes (successfully) once every one of `handles` is done, whatever their outcome; it holds
// them until then and releases them.
content::AsyncOperationHandle<> WaitForAll(std::string debugName, std::vector<content::AsyncOperationHandle<>> handles);

} // namespace engine::localization::detail
