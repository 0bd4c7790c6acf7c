#pragma once
// A serializable table/entry reference to an asset per locale. While a handler is connected to
// AssetChanged it loads the asset of the selected locale and delivers it, again after every locale
// switch and reference change; it holds that load until the next one or until the last handler
// goes. Authored as a plain record {"tableReference": "UISpriteTable", "entryReference": "ID_FONT"}.
//
//   LocalizedAsset<text::FontAsset> font("UISpriteTable", "ID_FONT");
//   Connection c = font.AssetChanged().Connect([&](Ref<text::FontAsset> f) { ... });
#include <memory>
#include <string>

#include "engine/content/AsyncOperationHandle.h"
#include "engine/content/Content.h"
#include "engine/core/Ref.h"
#include "engine/localization/ListenedEvent.h"
#include "engine/localization/TableReference.h"

namespace engine::localization {

namespace detail {
struct LiveAsset;
}

// The part of LocalizedAsset<T> that does not depend on T.
class LocalizedAssetReference {
public:
    const localization::TableReference& TableReference() const { return table_; }
    const localization::TableEntryReference& TableEntryReference() const { return entry_; }
    void SetReference(std::string table, std::string entry);
    void SetTableReference(std::string table);
    void SetTableEntryReference(std::string entry);
    bool IsEmpty() const { return table_.IsEmpty() || entry_.IsEmpty(); }
    bool IsLive() const { return live_ != nullptr; }

    // The asset of the selected locale; Release the handle when done.
    content::AsyncOperationHandle<> LoadAssetAsync(const content::ResourceType& type) const;
    // A reference of the caller's own on the load of the asset last delivered to the handlers (an
    // invalid handle when none is), so whoever shows that asset keeps it loaded after it stops
    // listening. Release it when done.
    content::AsyncOperationHandle<> AcquireCurrentAsset() const;

protected:
    LocalizedAssetReference() = default;
    LocalizedAssetReference(std::string table, std::string entry);
    LocalizedAssetReference(const LocalizedAssetReference& other);
    LocalizedAssetReference& operator=(const LocalizedAssetReference& other);
    virtual ~LocalizedAssetReference();

    // The asset type to load and where to deliver it.
    virtual content::ResourceType AssetType() const = 0;
    virtual void Deliver(const Ref<Object>& asset) = 0;
    virtual bool HasHandlers() const = 0;
    // After a handler came (`added`) or went: starts or ends the live state. True when a handler
    // that was just added joined a live reference whose asset is already there: the caller gives
    // it CurrentAsset.
    bool OnHandlersChanged(bool added);
    Ref<Object> CurrentAsset() const;

    localization::TableReference table_;
    localization::TableEntryReference entry_;

private:
    friend struct detail::LiveAsset;
    void OnReferenceChanged();
    void DeliverLive(const Ref<Object>& asset) { Deliver(asset); }

    std::shared_ptr<detail::LiveAsset> live_;
};

template<class T> class LocalizedAsset : public LocalizedAssetReference {
public:
    using AssetChangedEvent = ListenedEvent<Ref<T>>;

    LocalizedAsset() = default;
    LocalizedAsset(std::string table, std::string entry) : LocalizedAssetReference(std::move(table), std::move(entry))
    {
    }
    LocalizedAsset(const LocalizedAsset& other) : LocalizedAssetReference(other) { }
    // Takes the other's reference; keeps this one's handlers (who get the new asset).
    LocalizedAsset& operator=(const LocalizedAsset& other)
    {
        LocalizedAssetReference::operator=(other);
        return *this;
    }
    ~LocalizedAsset() override { }

    // Fires with the asset of the selected locale once loaded and again after each locale change,
    // while connected; a null Ref when the entry is empty or the asset fails to load (logged).
    AssetChangedEvent& AssetChanged() { return changed_; }
    content::AsyncOperationHandle<T> LoadAssetAsync() const
    {
        return LocalizedAssetReference::LoadAssetAsync(content::ResourceTypeOf<T>()).template Convert<T>();
    }

    static void RegisterFields(RecordFields<LocalizedAsset>& t)
    {
        t.Field("tableReference", &LocalizedAsset::table_).Field("entryReference", &LocalizedAsset::entry_);
    }

protected:
    content::ResourceType AssetType() const override { return content::ResourceTypeOf<T>(); }
    void Deliver(const Ref<Object>& asset) override { changed_.Invoke(asset.Cast<T>()); }
    bool HasHandlers() const override { return changed_.Count() > 0; }

private:
    AssetChangedEvent changed_ {[this](const typename AssetChangedEvent::DelegateType* added) {
        if (OnHandlersChanged(added != nullptr) && added)
            (*added)(CurrentAsset().template Cast<T>());
    }};
};

} // namespace engine::localization
