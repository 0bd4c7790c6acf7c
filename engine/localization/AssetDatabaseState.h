#pragma once
// Inside LocalizedAssetDatabase: the asset tables held by preloads and the live localized asset
// references, which load again after every locale switch.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/content/AsyncOperationHandle.h"
#include "engine/core/Ref.h"
#include "engine/localization/AssetTable.h"
#include "engine/localization/Locale.h"

namespace engine::localization {

class LocalizedAssetReference;

namespace detail {

class AssetDatabaseState;

struct LiveAsset : std::enable_shared_from_this<LiveAsset> {
    LiveAsset(LocalizedAssetReference& owner, std::weak_ptr<AssetDatabaseState> database);
    LiveAsset(const LiveAsset&) = delete;
    LiveAsset& operator=(const LiveAsset&) = delete;
    ~LiveAsset();

    // Loads the asset of the owner's reference in the selected locale and delivers it.
    void Reload();

    LocalizedAssetReference* owner;
    std::weak_ptr<AssetDatabaseState> database;
    // The load being waited for, and the one whose asset was delivered (kept until the next
    // arrives, so the old asset stays loaded while it is shown).
    content::AsyncOperationHandle<> pending;
    content::AsyncOperationHandle<> shown;
    Ref<Object> current;
    bool hasCurrent = false;
};

class AssetDatabaseState : public std::enable_shared_from_this<AssetDatabaseState> {
public:
    void Hold(std::string_view name, content::AsyncOperationHandle<>* waitFor);
    void Release(std::string_view name);
    void Join(LiveAsset& live);
    void Leave(LiveAsset& live);
    void OnLocaleChanged(Locale* locale);

private:
    // The held tables follow the selected locale.
    void Rehold(Locale* locale);

    struct HeldTable {
        content::AsyncOperationHandle<AssetTable> load;
        std::string localeCode;
    };
    std::unordered_map<std::string, HeldTable> held_;
    std::vector<LiveAsset*> live_;
    int delivering_ = 0;
};

} // namespace detail
} // namespace engine::localization
