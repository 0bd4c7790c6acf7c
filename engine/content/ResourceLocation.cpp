/*
 * Builds locations and the hash that sets apart loads with equal ids but different dependencies.
 * The copying constructor packs its texts into one buffer, while the other adopts views along with
 * the owner of their storage. MakeLocation copies the texts, attaches dependencies and data, and
 * then hands the result out as const.
 */
#include "engine/content/ResourceLocation.h"

#include <cstring>
#include <functional>

namespace engine::content {

ResourceLocation::ResourceLocation(std::string_view primaryKey, std::string_view internalId,
    std::string_view providerId, engine::content::ResourceType type)
    : type_(type)
{
    const std::size_t total = primaryKey.size() + internalId.size() + providerId.size();
    // One byte at least, so that p is a real address even when the texts are all empty.
    const auto owned = std::make_shared<char[]>(total == 0 ? 1 : total);
    textOwner_ = owned;
    char* p = owned.get();
    const auto place = [&p](std::string_view text) {
        if (!text.empty()) {
            std::memcpy(p, text.data(), text.size());
        }
        std::string_view view(p, text.size());
        p += text.size();
        return view;
    };
    primaryKey_ = place(primaryKey);
    // An id equal to the primary key is stored empty and InternalId() falls back to the key:
    // "a.png", "a.png", "p" reserves 11 bytes and fills 6.
    internalId_ = internalId == primaryKey ? std::string_view() : place(internalId);
    providerId_ = place(providerId);
}

ResourceLocation::ResourceLocation(std::shared_ptr<const void> textOwner, std::string_view primaryKey,
    std::string_view internalId, std::string_view providerId, engine::content::ResourceType type)
    : textOwner_(std::move(textOwner)),
      primaryKey_(primaryKey),
      internalId_(internalId),
      providerId_(providerId),
      type_(type)
{
}

const LocationList& ResourceLocation::Dependencies() const
{
    static const LocationList none;
    return dependencies_ ? *dependencies_ : none;
}

std::size_t ResourceLocation::DependencyHash(const LocationList& dependencies)
{
    // Order counts: hashes 5 then 7 give 5 * 31 + 7 = 162, the reverse gives 222. A null entry
    // adds 0 but still shifts the earlier ones.
    std::size_t hash = 0;
    for (const auto& dep : dependencies) {
        const std::size_t h = dep ? std::hash<std::string_view> {}(dep->InternalId()) : 0;
        hash = hash * 31 + h;
    }
    return hash;
}

void ResourceLocation::SetDependencies(std::shared_ptr<const LocationList> dependencies)
{
    const std::size_t hash = dependencies ? DependencyHash(*dependencies) : 0;
    SetDependencies(std::move(dependencies), hash);
}

ResourceLocationPtr MakeLocation(std::string_view primaryKey, std::string_view internalId, std::string_view providerId,
    const ResourceType& type, LocationList dependencies, std::shared_ptr<const LocationData> data)
{
    auto location = std::make_shared<ResourceLocation>(primaryKey, internalId, providerId, type);
    if (!dependencies.empty()) {
        location->SetDependencies(std::make_shared<const LocationList>(std::move(dependencies)));
    }
    location->SetData(std::move(data));
    return location;
}

} // namespace engine::content
