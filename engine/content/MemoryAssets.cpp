/*
 * Serves objects registered in code as loadable content, with control over when a load completes.
 * The Add methods store an entry and publish a location whose data points back to the set; the
 * provider follows that pointer and hands the load to the set's Provide. There it is delivered at
 * once or parked in pending_, from which Tick, Finish, Fail or FinishNow takes it out. Entries are
 * found by the location's internal id, which is the address.
 */
#include "engine/content/MemoryAssets.h"

#include "engine/content/ConfigAsset.h"
#include "engine/content/Content.h"
#include "engine/content/ContentError.h"
#include "engine/content/ResourceManager.h"
#include "engine/content/TextAsset.h"
#include "engine/core/ObjectDocument.h"
#include "engine/core/Time.h"

namespace engine::content {

namespace {

// Location data that leads the provider back to its set.
struct MemoryAssetData : LocationData {
    // Weak because the set's map holds the locations and they hold this data; a shared pointer
    // would close a cycle and the set would never be destroyed.
    std::weak_ptr<MemoryAssets> set;
};

// Holds no state of its own, so one instance serves several sets: each call finds its set through
// the location.
class MemoryAssetProvider final : public IResourceProvider {
public:
    std::string_view ProviderId() const override { return MemoryAssets::kProviderId; }

    void Provide(ProvideHandle& handle) override
    {
        if (auto set = SetOf(handle.Location())) {
            set->Provide(handle);
            return;
        }
        handle.Fail(ProviderError(
            "The in-memory asset set of \"" + std::string(handle.Location().PrimaryKey()) + "\" no longer exists"));
    }
    void Release(const ResourceLocation& location, const std::any& /*asset*/) override
    {
        if (auto set = SetOf(location)) {
            set->Release(location);
        }
    }
    void WaitForCompletion(ProvideHandle& handle) override
    {
        if (auto set = SetOf(handle.Location())) {
            set->FinishNow(handle);
        }
    }

private:
    static std::shared_ptr<MemoryAssets> SetOf(const ResourceLocation& location)
    {
        const auto* data = location.DataAs<MemoryAssetData>();
        return data ? data->set.lock() : nullptr;
    }
};

} // namespace

std::shared_ptr<MemoryAssets> MemoryAssets::Create(std::string locatorId)
{
    ResourceManager& manager = Content::GetResourceManager();
    if (!manager.GetProvider(kProviderId)) {
        manager.AddProvider(std::make_shared<MemoryAssetProvider>());
    }
    // The set has to be owned by a shared_ptr, since Add and Provide take weak pointers to it.
    // With an empty one, the provider would fail the load as if the set were gone.
    auto set = std::make_shared<MemoryAssets>(std::move(locatorId));
    Content::AddResourceLocator(set);
    return set;
}

MemoryAssets::MemoryAssets(std::string locatorId) : map_(std::move(locatorId)) { }

MemoryAssets::~MemoryAssets()
{
    // A hook id of 0 means no load was ever parked. The engine may already be gone when the set
    // dies, and then there is nothing to unhook from.
    if (hook_ != 0 && Engine::HasCurrent()) {
        Engine::Current().RemoveFrameHook(hook_);
    }
}

bool MemoryAssets::Locate(std::string_view key, const ResourceType& type, LocationList& out) const
{
    return map_.Locate(key, type, out);
}

ResourceLocationPtr MemoryAssets::Add(std::string address, Ref<Object> object, std::unique_ptr<Object> owned,
    const ResourceType& type, std::vector<std::string> labels)
{
    auto data = std::make_shared<MemoryAssetData>();
    data->set = weak_from_this();
    auto location = MakeLocation(address, address, kProviderId, type, {}, data);
    // Registering an address again reuses its entry: the object is replaced and a formerly owned
    // one destroyed, while delay, hold and counts carry over.
    Entry& entry = entries_[address];
    entry.object = std::move(object);
    entry.owned = std::move(owned);
    map_.Add(address, location);
    for (const auto& label : labels) {
        map_.Add(label, location);
    }
    return location;
}

ResourceLocationPtr MemoryAssets::AddTemplate(
    std::string address, Ref<GameObject> root, std::vector<std::string> labels)
{
    return Add(std::move(address), Ref<Object>(root), nullptr, ResourceType::GameObject(), std::move(labels));
}

ResourceLocationPtr MemoryAssets::AddTemplateDocument(
    std::string address, const engine::json::Json& document, std::vector<std::string> labels)
{
    Ref<GameObject> root = ObjectDocument::ReadTemplate(document);
    return AddTemplate(std::move(address), root, std::move(labels));
}

ResourceLocationPtr MemoryAssets::AddText(std::string address, std::string text, std::vector<std::string> labels)
{
    auto asset = std::make_unique<TextAsset>(address, std::move(text));
    // Taken before the unique_ptr is moved from. The move hands over ownership but leaves the
    // object where it is, so the reference stays good.
    Ref<Object> ref(asset.get());
    return Add(std::move(address), ref, std::move(asset), ResourceType::TextAsset(), std::move(labels));
}

ResourceLocationPtr MemoryAssets::AddConfig(
    std::string address, std::unique_ptr<ConfigAsset> config, std::vector<std::string> labels)
{
    const ConfigAsset& made = *config;
    // typeid on the dereferenced object yields its dynamic type, so a derived config is listed
    // under its own type name. The pointer must not be null.
    const ResourceType type(TypeNameOf(typeid(made)));
    Ref<Object> ref(config.get());
    return Add(std::move(address), ref, std::move(config), type, std::move(labels));
}

ResourceLocationPtr MemoryAssets::AddObject(
    std::string address, std::unique_ptr<Object> object, const ResourceType& type, std::vector<std::string> labels)
{
    Ref<Object> ref(object.get());
    return Add(std::move(address), ref, std::move(object), type, std::move(labels));
}

void MemoryAssets::SetLoadDelay(std::string_view address, float seconds)
{
    if (const auto it = entries_.find(address); it != entries_.end()) {
        // Affects loads requested from now on; one already parked keeps the due time it was given.
        // An unknown address is ignored.
        it->second.delay = seconds;
    }
}

void MemoryAssets::Hold(std::string_view address)
{
    if (const auto it = entries_.find(address); it != entries_.end()) {
        it->second.held = true;
    }
}

void MemoryAssets::Finish(std::string_view address)
{
    if (const auto it = entries_.find(address); it != entries_.end()) {
        // Lifting the hold lets later loads through as well, subject to their delay.
        it->second.held = false;
    }
    // Takes the matching loads out before delivering them, so that a load requested during
    // delivery can extend pending_ without disturbing the loop. Loads that were merely delayed are
    // completed too, without waiting for their time.
    std::vector<Pending> ready;
    std::erase_if(pending_, [&](Pending& p) {
        if (p.address != address) {
            return false;
        }
        ready.push_back(std::move(p));
        return true;
    });
    for (auto& p : ready) {
        Deliver(p.handle, p.address);
    }
}

void MemoryAssets::Fail(std::string_view address, const std::string& message)
{
    // Fails the loads parked at this moment. The hold flag is left as it is, so a held address
    // goes on parking new loads.
    std::vector<Pending> failed;
    std::erase_if(pending_, [&](Pending& p) {
        if (p.address != address) {
            return false;
        }
        failed.push_back(std::move(p));
        return true;
    });
    for (auto& p : failed) {
        p.handle.Fail(ContentError(message));
    }
}

int MemoryAssets::ProvideCount(std::string_view address) const
{
    const auto it = entries_.find(address);
    return it == entries_.end() ? 0 : it->second.provided;
}

int MemoryAssets::ReleaseCount(std::string_view address) const
{
    const auto it = entries_.find(address);
    return it == entries_.end() ? 0 : it->second.released;
}

void MemoryAssets::Provide(ProvideHandle& handle)
{
    const std::string address(handle.Location().InternalId());
    const auto it = entries_.find(address);
    if (it == entries_.end()) {
        handle.Fail(InvalidKeyException("No in-memory asset \"" + address + "\""));
        return;
    }
    if (!it->second.held && it->second.delay <= 0) {
        Deliver(handle, address);
        return;
    }
    // With the clock at 10.0 and a delay of 2.5 the load is due at 12.5. A held load without delay
    // is due at once, but Tick passes it over until the hold is lifted.
    pending_.push_back({handle, address, Time::UnscaledTime() + it->second.delay});
    if (hook_ == 0) {
        // One hook serves all parked loads and stays until the destructor. It captures a weak
        // pointer so that the engine's hook list does not keep the set alive.
        std::weak_ptr<MemoryAssets> weak = weak_from_this();
        hook_ = Engine::Current().AddFrameHook(FramePhase::Update, [weak] {
            if (auto self = weak.lock()) {
                self->Tick();
            }
        });
    }
}

void MemoryAssets::Tick()
{
    const float now = Time::UnscaledTime();
    std::vector<Pending> ready;
    std::erase_if(pending_, [&](Pending& p) {
        const auto it = entries_.find(p.address);
        const bool held = it != entries_.end() && it->second.held;
        // Both conditions must clear: a hold outlasts the due time, and lifting it does not
        // shorten the delay.
        if (held || now < p.due) {
            return false;
        }
        ready.push_back(std::move(p));
        return true;
    });
    for (auto& p : ready) {
        Deliver(p.handle, p.address);
    }
}

void MemoryAssets::FinishNow(ProvideHandle& handle)
{
    const std::string address(handle.Location().InternalId());
    // Removed before delivery so that a later Tick does not deliver this load a second time.
    std::erase_if(pending_, [&](const Pending& p) { return p.address == address; });
    Deliver(handle, address);
}

void MemoryAssets::Deliver(ProvideHandle& handle, const std::string& address)
{
    const auto it = entries_.find(address);
    // The entry may outlive its object, because a template registered by reference belongs to the
    // caller, who can destroy it.
    if (it == entries_.end() || !it->second.object) {
        handle.Fail(ContentError("The in-memory asset \"" + address + "\" no longer exists"));
        return;
    }
    // Counted before Complete, so code that runs on completion already sees the new number.
    ++it->second.provided;
    handle.Complete(it->second.object, true, nullptr);
}

void MemoryAssets::Release(const ResourceLocation& location)
{
    if (const auto it = entries_.find(location.InternalId()); it != entries_.end()) {
        // Only counts: the object stays with the set or the caller and can be loaded again.
        ++it->second.released;
    }
}

} // namespace engine::content
