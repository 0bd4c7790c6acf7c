/*
 * Loads asset tables by name and locale, and the assets their entries name. A request runs as an
 * operation that loads the table, looks up the entry's address, loads the asset and holds both
 * loads until it is destroyed. AssetDatabaseState holds the preloaded tables and the list of
 * listening LiveAsset objects. A locale switch swaps the held tables first and then reloads each
 * listener, which asks the database for its asset again and delivers it to its owner.
 */
#include "engine/localization/LocalizedAssetDatabase.h"

#include <algorithm>

#include "engine/content/ContentError.h"
#include "engine/core/Log.h"
#include "engine/localization/AssetDatabaseState.h"
#include "engine/localization/LocalizationSettings.h"
#include "engine/localization/LocalizedAsset.h"
#include "engine/localization/TableOperations.h"

namespace engine::localization {

using content::AsyncOperationHandle;

namespace {

content::AsyncOperationHandle<AssetTable> LoadAssetTable(std::string_view name, std::string_view code)
{
    return detail::LoadLocalizedTable<AssetTable>(AssetTable::TableAddress(name, code), "asset table", name, code);
}

// The table, then the asset its entry names; holds both until released.
class LocalizedAssetOperation final : public content::AsyncOperationBase {
public:
    LocalizedAssetOperation(std::string table, std::string entry, content::ResourceType type, std::string code)
        : table_(std::move(table)), entry_(std::move(entry)), type_(std::move(type)), code_(std::move(code))
    {
    }
    std::string DebugName() const override { return "Localized asset " + table_ + "/" + entry_; }

protected:
    // Without a locale code or table name there is no address to build, so a failed load takes the
    // same way through OnTable as a real one. The callback holds the operation weakly: the
    // operation owns the load, and a strong pointer back would keep both alive.
    void Execute() override
    {
        if (code_.empty() || table_.empty()) {
            tableLoad_ = detail::FailedTableLoad<AssetTable>("asset table", table_, code_);
        } else {
            tableLoad_ = LoadAssetTable(table_, code_);
        }
        tableLoad_.Completed([weak = Weak()](AsyncOperationHandle<AssetTable>) {
            if (auto self = weak.lock())
                self->OnTable();
        });
    }
    void InvokeWaitForCompletion() override
    {
        // The order matters: assetLoad_ is only assigned in OnTable, which runs when the table
        // load completes.
        tableLoad_.WaitForCompletion();
        assetLoad_.WaitForCompletion();
    }
    void Destroy() override
    {
        assetLoad_.Release();
        tableLoad_.Release();
    }

private:
    std::weak_ptr<LocalizedAssetOperation> Weak()
    {
        return std::static_pointer_cast<LocalizedAssetOperation>(shared_from_this());
    }

    void Fail(const std::string& message)
    {
        CompleteWithError(std::make_exception_ptr(content::ContentError("Localization: " + message)));
    }

    void OnTable()
    {
        Ref<AssetTable> table = tableLoad_.Result();
        if (tableLoad_.Status() != content::AsyncOperationStatus::Succeeded || !table) {
            CompleteWithError(tableLoad_.OperationException());
            return;
        }
        const std::string* address = table->GetEntry(entry_);
        if (!address) {
            Fail("the asset table '" + table_ + "' for '" + code_ + "' has no entry '" + entry_ + "'.");
            return;
        }
        if (address->empty()) {
            Fail("the entry '" + entry_ + "' of the asset table '" + table_ + "' for '" + code_ + "' is empty.");
            return;
        }
        assetLoad_ = content::Content::LoadAssetByKey(*address, type_);
        assetLoad_.Completed([weak = Weak()](AsyncOperationHandle<>) {
            if (auto self = weak.lock())
                self->OnAsset();
        });
    }

    void OnAsset()
    {
        if (assetLoad_.Status() != content::AsyncOperationStatus::Succeeded) {
            CompleteWithError(assetLoad_.OperationException());
            return;
        }
        // Both loads stay held after completion, since the result is the asset they keep loaded;
        // Destroy releases the asset before its table.
        Complete(assetLoad_.Result(), true, nullptr);
    }

    std::string table_;
    std::string entry_;
    content::ResourceType type_;
    std::string code_;
    AsyncOperationHandle<AssetTable> tableLoad_;
    AsyncOperationHandle<> assetLoad_;
};

std::string MessageOf(const std::exception_ptr& error)
{
    if (!error)
        return "the load failed.";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    }
}

} // namespace

namespace detail {

LiveAsset::LiveAsset(LocalizedAssetReference& liveOwner, std::weak_ptr<AssetDatabaseState> db)
    : owner(&liveOwner), database(std::move(db))
{
    if (auto state = database.lock())
        state->Join(*this);
}

LiveAsset::~LiveAsset()
{
    if (auto state = database.lock())
        state->Leave(*this);
    pending.Release();
    shown.Release();
}

void LiveAsset::Reload()
{
    // A reload replaces one still under way, whose callback then finds another handle in pending
    // and returns. The asset on show stays loaded until the new one arrives.
    pending.Release();
    pending = {};
    if (!owner)
        return;
    // An empty reference has nothing to load, so the handlers get null at once, and null counts as
    // the current asset for those who join later.
    if (owner->IsEmpty()) {
        shown.Release();
        shown = {};
        current = nullptr;
        hasCurrent = true;
        owner->DeliverLive(nullptr);
        return;
    }
    pending = owner->LoadAssetAsync(owner->AssetType());
    pending.Completed([weak = weak_from_this(), load = pending](AsyncOperationHandle<> done) {
        // The reference stopped listening, or a later reload replaced this one.
        auto self = weak.lock();
        if (!self || !self->owner || !(self->pending == load))
            return;
        // The reference moves from pending to shown without an Acquire; pending is cleared without
        // a Release, or the next Reload would give up the asset on show.
        self->shown.Release();
        self->shown = self->pending;
        self->pending = {};
        Ref<Object> asset;
        if (done.Status() == content::AsyncOperationStatus::Succeeded)
            asset = content::OperationResult<Object>::From(done.Result());
        else
            Log::Error(MessageOf(done.OperationException()));
        // State is set before delivery, since a handler may add another handler, change the
        // reference or drop the last connection; self keeps the live state alive through that.
        self->current = asset;
        self->hasCurrent = true;
        self->owner->DeliverLive(asset);
    });
}

void AssetDatabaseState::Hold(std::string_view name, AsyncOperationHandle<>* waitFor)
{
    Locale* selected = LocalizationSettings::SelectedLocale();
    auto [it, made] = held_.try_emplace(std::string(name));
    HeldTable& held = it->second;
    const std::string code = selected ? selected->code : std::string();
    // A table already held for this locale is not loaded again. If "UI" is held for "en" and the
    // selected locale is now "ja", the codes differ and it loads anew; the old load is released
    // only after the new one has started.
    if (made || held.localeCode != code || !held.load.IsValid()) {
        AsyncOperationHandle<AssetTable> previous = held.load;
        held.localeCode = code;
        held.load = code.empty() ? detail::FailedTableLoad<AssetTable>("asset table", name, code)
                                 : LoadAssetTable(name, code);
        previous.Release();
    }
    if (waitFor)
        *waitFor = held.load.Acquire();
}

// With no locale the names stay in held_ with an empty code and no load, so the next locale finds
// no valid load and loads each table again.
void AssetDatabaseState::Rehold(Locale* locale)
{
    for (auto& [name, held] : held_) {
        if (locale && held.localeCode == locale->code && held.load.IsValid())
            continue;
        AsyncOperationHandle<AssetTable> previous = held.load;
        held.localeCode = locale ? locale->code : std::string();
        held.load = locale ? LoadAssetTable(name, held.localeCode) : AsyncOperationHandle<AssetTable>();
        previous.Release();
    }
}

void AssetDatabaseState::Release(std::string_view name)
{
    auto it = held_.find(std::string(name));
    if (it == held_.end())
        return;
    it->second.load.Release();
    held_.erase(it);
}

void AssetDatabaseState::Join(LiveAsset& live) { live_.push_back(&live); }

void AssetDatabaseState::Leave(LiveAsset& live)
{
    auto it = std::find(live_.begin(), live_.end(), &live);
    if (it == live_.end())
        return;
    // During a delivery the slot is only emptied, so the indexes in OnLocaleChanged stay right:
    // with A, B, C listening, a handler of A that ends B leaves A, null, C, and C is still reached
    // at index 2.
    if (delivering_ > 0)
        *it = nullptr;
    else
        live_.erase(it);
}

void AssetDatabaseState::OnLocaleChanged(Locale* locale)
{
    Rehold(locale);
    ++delivering_;
    // Listeners that join during the loop land behind count and are skipped, as OnHandlersChanged
    // runs their first reload. delivering_ counts nested switches, so only the outermost one
    // removes the empty slots.
    const std::size_t count = live_.size();
    for (std::size_t i = 0; i < count; ++i)
        if (LiveAsset* live = live_[i]) {
            std::shared_ptr<LiveAsset> keep = live->shared_from_this();
            keep->Reload();
        }
    --delivering_;
    if (delivering_ == 0)
        std::erase(live_, nullptr);
}

} // namespace detail

LocalizedAssetDatabase::LocalizedAssetDatabase() : state_(std::make_shared<detail::AssetDatabaseState>()) { }

LocalizedAssetDatabase::~LocalizedAssetDatabase() = default;

AsyncOperationHandle<AssetTable> LocalizedAssetDatabase::GetTableAsync(std::string_view tableName, Locale* locale)
{
    if (!locale)
        locale = LocalizationSettings::SelectedLocale();
    if (!locale || tableName.empty())
        return detail::FailedTableLoad<AssetTable>("asset table", tableName, locale ? locale->code : std::string());
    return LoadAssetTable(tableName, locale->code);
}

AsyncOperationHandle<> LocalizedAssetDatabase::PreloadTables(std::span<const std::string> tableNames)
{
    std::vector<AsyncOperationHandle<>> loads;
    for (const std::string& name : tableNames) {
        if (name.empty())
            continue;
        AsyncOperationHandle<> wait;
        state_->Hold(name, &wait);
        loads.push_back(wait);
    }
    return detail::WaitForAll("Preload asset tables", std::move(loads));
}

void LocalizedAssetDatabase::ReleaseTable(std::string_view tableName) { state_->Release(tableName); }

AsyncOperationHandle<> LocalizedAssetDatabase::GetLocalizedAssetAsync(
    std::string_view tableName, std::string_view entryKey, const content::ResourceType& type, Locale* locale)
{
    // A null locale means the one selected at the time of the call; if there is none either, the
    // empty code makes the operation fail, not this call.
    if (!locale)
        locale = LocalizationSettings::SelectedLocale();
    return content::Content::GetResourceManager().StartOperation(std::make_shared<LocalizedAssetOperation>(
        std::string(tableName), std::string(entryKey), type, locale ? locale->code : std::string()));
}

} // namespace engine::localization
