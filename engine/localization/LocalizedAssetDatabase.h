#pragma once
// Asset tables per collection for the selected locale, and the localized assets they name.
//
//   auto font = LocalizationSettings::AssetDatabase().GetLocalizedAssetAsync<text::FontAsset>(
//       "UISpriteTable", "ID_FONT");
//   co_await font;  ...  font.Release();   // releases the asset and its table
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/content/AsyncOperationHandle.h"
#include "engine/content/Content.h"
#include "engine/localization/AssetTable.h"
#include "engine/localization/Locale.h"

namespace engine::localization {

namespace detail {
class AssetDatabaseState;
}

class LocalizedAssetDatabase {
public:
    LocalizedAssetDatabase();
    ~LocalizedAssetDatabase();
    LocalizedAssetDatabase(const LocalizedAssetDatabase&) = delete;
    LocalizedAssetDatabase& operator=(const LocalizedAssetDatabase&) = delete;

    // As LocalizedStringDatabase::GetTableAsync, for asset tables.
    content::AsyncOperationHandle<AssetTable> GetTableAsync(std::string_view tableName, Locale* locale = nullptr);
    // Keeps these asset tables of the selected locale (following locale switches) until
    // ReleaseTable; the handle completes when every load has ended.
    content::AsyncOperationHandle<> PreloadTables(std::span<const std::string> tableNames);
    void ReleaseTable(std::string_view tableName);

    // The asset the entry names, loaded as `type`. The handle holds the table and the asset;
    // Release drops both. A missing table, entry or asset: a failed handle with a clear error;
    // an entry whose address is empty: a failed handle ("the entry is empty").
    content::AsyncOperationHandle<> GetLocalizedAssetAsync(std::string_view tableName, std::string_view entryKey,
        const content::ResourceType& type, Locale* locale = nullptr);
    template<class T>
    content::AsyncOperationHandle<T> GetLocalizedAssetAsync(
        std::string_view tableName, std::string_view entryKey, Locale* locale = nullptr)
    {
        return GetLocalizedAssetAsync(tableName, entryKey, content::ResourceTypeOf<T>(), locale).template Convert<T>();
    }

    detail::AssetDatabaseState& State() { return *state_; }
    std::weak_ptr<detail::AssetDatabaseState> WeakState() const { return state_; }

private:
    std::shared_ptr<detail::AssetDatabaseState> state_;
};

} // namespace engine::localization
