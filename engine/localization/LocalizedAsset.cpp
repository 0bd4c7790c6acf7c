/*
 * Keeps a table and entry name and, while handlers are connected, a shared live state that loads
 * the asset they name. Setters and assignment go through OnReferenceChanged, which reloads only if
 * that state exists. OnHandlersChanged creates it for the first handler and drops it after the
 * last.
 */
#include "engine/localization/LocalizedAsset.h"

#include "engine/localization/AssetDatabaseState.h"
#include "engine/localization/LocalizationSettings.h"
#include "engine/localization/LocalizedAssetDatabase.h"

namespace engine::localization {

LocalizedAssetReference::LocalizedAssetReference(std::string table, std::string entry)
    : table_ {std::move(table)}, entry_ {std::move(entry)}
{
}

// The live state stays with the original: a copy has no handlers yet and starts listening on its
// own.
LocalizedAssetReference::LocalizedAssetReference(const LocalizedAssetReference& other)
    : table_(other.table_), entry_(other.entry_)
{
}

LocalizedAssetReference& LocalizedAssetReference::operator=(const LocalizedAssetReference& other)
{
    if (this != &other) {
        table_ = other.table_;
        entry_ = other.entry_;
        OnReferenceChanged();
    }
    return *this;
}

// A reload in progress may hold the live state longer than this object; without an owner it
// delivers nothing more.
LocalizedAssetReference::~LocalizedAssetReference()
{
    if (live_)
        live_->owner = nullptr;
}

void LocalizedAssetReference::SetReference(std::string table, std::string entry)
{
    table_.name = std::move(table);
    entry_.key = std::move(entry);
    OnReferenceChanged();
}

void LocalizedAssetReference::SetTableReference(std::string table)
{
    table_.name = std::move(table);
    OnReferenceChanged();
}

void LocalizedAssetReference::SetTableEntryReference(std::string entry)
{
    entry_.key = std::move(entry);
    OnReferenceChanged();
}

content::AsyncOperationHandle<> LocalizedAssetReference::LoadAssetAsync(const content::ResourceType& type) const
{
    return LocalizationSettings::AssetDatabase().GetLocalizedAssetAsync(table_.name, entry_.key, type);
}

void LocalizedAssetReference::OnReferenceChanged()
{
    if (live_) {
        // Kept: a handler that the reload calls may end the live state.
        std::shared_ptr<detail::LiveAsset> keep = live_;
        // Until the new asset arrives, a handler that joins must not be given the asset of the old
        // reference.
        keep->hasCurrent = false;
        keep->Reload();
    }
}

bool LocalizedAssetReference::OnHandlersChanged(bool added)
{
    if (!HasHandlers()) {
        if (live_) {
            live_->owner = nullptr;
            live_.reset();
        }
        return false;
    }
    if (!live_) {
        live_ = std::make_shared<detail::LiveAsset>(*this, LocalizationSettings::AssetDatabase().WeakState());
        std::shared_ptr<detail::LiveAsset> keep = live_;
        keep->Reload();
        // Reload has delivered to the new handler or will when the load ends; true here could hand
        // it the asset twice.
        return false;
    }
    return added && live_->hasCurrent;
}

content::AsyncOperationHandle<> LocalizedAssetReference::AcquireCurrentAsset() const
{
    if (!live_ || !live_->hasCurrent || !live_->shown.IsValid())
        return {};
    return live_->shown.Acquire();
}

Ref<Object> LocalizedAssetReference::CurrentAsset() const { return live_ ? live_->current : Ref<Object>(); }

} // namespace engine::localization
