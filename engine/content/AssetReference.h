#pragma once
// A serialized reference to one content asset by address, with the reference's own load:
// a component or config field names an asset, and the code that owns it loads, reads and
// releases it through the reference. Copying a reference (Instantiate copies serialized
// fields) copies the address only; the copy holds no load.
//
// In JSON a reference is its address (a string), or null for none. Component field tables can
// hold it like any field (it is stored as a string).
#include <string>
#include <utility>

#include "engine/content/AsyncOperationHandle.h"
#include "engine/content/Content.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/json/Json.h"

namespace engine::content {

class AssetReference {
public:
    AssetReference() = default;
    explicit AssetReference(std::string address) : address_(std::move(address)) { }
    AssetReference(const AssetReference& other) : address_(other.address_) { }
    AssetReference& operator=(const AssetReference& other)
    {
        address_ = other.address_;
        return *this;
    }
    AssetReference(AssetReference&&) noexcept = default;
    AssetReference& operator=(AssetReference&&) noexcept = default;

    const std::string& RuntimeKey() const { return address_; }
    bool RuntimeKeyIsValid() const { return !address_.empty(); }

    // The reference's load: valid once LoadAssetAsync has been called, until ReleaseAsset.
    const AsyncOperationHandle<>& OperationHandle() const { return handle_; }
    bool IsValid() const { return handle_.IsValid(); }
    bool IsDone() const { return handle_.IsDone(); }
    // The loaded asset; none while not loaded, after a failure, or for another type.
    template<class T = Object> Ref<T> Asset() const { return handle_.Convert<T>().Result(); }

    // Starts the load as T. A reference that already holds a load gives a failed handle (read
    // the running one through OperationHandle) and keeps its load.
    template<class T> AsyncOperationHandle<T> LoadAssetAsync()
    {
        if (handle_.IsValid()) {
            return AlreadyLoaded().template Convert<T>();
        }
        handle_ = Content::LoadAssetAsync<T>(address_);
        return handle_.Convert<T>();
    }
    // Gives back the reference's load (the asset stays loaded while others hold it).
    void ReleaseAsset()
    {
        if (handle_.IsValid()) {
            handle_.Release();
        }
        handle_ = {};
    }

    friend bool operator==(const AssetReference& a, const AssetReference& b) { return a.address_ == b.address_; }

private:
    AsyncOperationHandle<> AlreadyLoaded() const;

    std::string address_;
    AsyncOperationHandle<> handle_;
};

inline void to_json(engine::json::Json& json, const AssetReference& reference)
{
    json = reference.RuntimeKeyIsValid() ? engine::json::Json(reference.RuntimeKey()) : engine::json::Json();
}

void from_json(const engine::json::Json& json, AssetReference& reference);

} // namespace engine::content

namespace engine::detail {

template<> struct FieldTraits<engine::content::AssetReference> {
    static constexpr FieldKind kind = FieldKind::String;
    static std::string RefType() { return {}; }
    static nlohmann::ordered_json Write(const engine::content::AssetReference& v, const RefWriter&)
    {
        nlohmann::ordered_json out;
        engine::content::to_json(out, v);
        return out;
    }
    static void Read(engine::content::AssetReference& v, const nlohmann::ordered_json& j, const RefReader&)
    {
        if (!j.is_null() && !j.is_string()) {
            ThrowFieldError(std::string("expected an address string or null, got ") + j.type_name());
        }
        v = engine::content::AssetReference(j.is_string() ? j.get<std::string>() : std::string());
    }
    static void Copy(const engine::content::AssetReference& from, engine::content::AssetReference& to, const RefMapper&)
    {
        to = from;
    }
};

} // namespace engine::detail
