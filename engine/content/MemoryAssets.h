#pragma once
// Assets registered in code under an address, served through the same API as catalog content
// (Content::LoadAssetAsync, InstantiateAsync, LoadResourceLocationsAsync). Code that only
// needs "load a template by address" is tested with these instead of built bundles.
//
// A set is a locator; Create installs it (and, once per engine, its provider). The set owns the
// objects registered with it (a template registered from a document, text, configs); a template
// registered as a Ref stays the caller's. Loads complete from the work queue like bundle loads;
// SetLoadDelay makes one address take that long (unscaled time), Hold keeps its loads pending
// until Finish or Fail, so tests can drive slow and failing loads. A synchronous wait finishes a
// delayed or held load at once.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/IResourceLocator.h"
#include "engine/content/ProvideHandle.h"
#include "engine/content/ResourceLocationMap.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/json/Json.h"

namespace engine::content {

class ConfigAsset;

class MemoryAssets : public IResourceLocator, public std::enable_shared_from_this<MemoryAssets> {
public:
    static constexpr std::string_view kProviderId = "engine.content.MemoryAssetProvider";

    // A new, installed set (first in the locator order it joins at the end).
    static std::shared_ptr<MemoryAssets> Create(std::string locatorId = "memory");

    explicit MemoryAssets(std::string locatorId);
    ~MemoryAssets() override;

    const std::string& LocatorId() const override { return map_.LocatorId(); }
    bool Locate(std::string_view key, const ResourceType& type, LocationList& out) const override;
    const ResourceLocationMap& Map() const { return map_; }

    ResourceLocationPtr AddTemplate(std::string address, Ref<GameObject> root, std::vector<std::string> labels = {});
    // Builds the template from an object document (ObjectDocument); throws its SerializationError.
    ResourceLocationPtr AddTemplateDocument(
        std::string address, const engine::json::Json& document, std::vector<std::string> labels = {});
    ResourceLocationPtr AddText(std::string address, std::string text, std::vector<std::string> labels = {});
    ResourceLocationPtr AddConfig(
        std::string address, std::unique_ptr<ConfigAsset> config, std::vector<std::string> labels = {});
    ResourceLocationPtr AddObject(std::string address, std::unique_ptr<Object> object, const ResourceType& type,
        std::vector<std::string> labels = {});

    void SetLoadDelay(std::string_view address, float seconds);
    void Hold(std::string_view address);
    // Completes the held loads of `address` (successfully / with `message`).
    void Finish(std::string_view address);
    void Fail(std::string_view address, const std::string& message);

    // How often `address` was provided and released (shared loads count once).
    int ProvideCount(std::string_view address) const;
    int ReleaseCount(std::string_view address) const;

    // Provider side.
    void Provide(ProvideHandle& handle);
    void Release(const ResourceLocation& location);
    void FinishNow(ProvideHandle& handle);

private:
    struct Entry {
        Ref<Object> object;
        std::unique_ptr<Object> owned;
        float delay = 0;
        bool held = false;
        int provided = 0;
        int released = 0;
    };
    struct Pending {
        ProvideHandle handle;
        std::string address;
        float due = 0;
    };

    ResourceLocationPtr Add(std::string address, Ref<Object> object, std::unique_ptr<Object> owned,
        const ResourceType& type, std::vector<std::string> labels);
    void Deliver(ProvideHandle& handle, const std::string& address);
    void Tick();

    ResourceLocationMap map_;
    std::map<std::string, Entry, std::less<>> entries_;
    std::vector<Pending> pending_;
    HookId hook_ = 0;
};

} // namespace engine::content
