/*
 * Converts the settings document between JSON text and its structs and looks up catalog records by
 * key. A record may carry several keys, and a lookup matches any of them.
 */
#include "engine/content/ContentSettings.h"

#include <algorithm>

#include "engine/content/ContentError.h"

namespace engine::content {

bool ResourceLocationData::HasKey(std::string_view key) const
{
    return std::find(m_Keys.begin(), m_Keys.end(), key) != m_Keys.end();
}

const ResourceLocationData* ContentSettings::FindCatalogLocation(std::string_view key) const
{
    // Document order decides: when two records share a key, the later one is not reached.
    for (const auto& record : m_CatalogLocations) {
        if (record.HasKey(key)) {
            return &record;
        }
    }
    return nullptr;
}

ContentSettings ContentSettings::Parse(std::string_view text, std::string_view origin)
{
    // Covers both the JSON parse and the conversion to fields, so callers see one error type for
    // either failure.
    try {
        return engine::json::FromJsonValue<ContentSettings>(engine::json::Parse(text, origin));
    } catch (const std::exception& error) {
        throw CatalogError("Content settings \"" + std::string(origin) + "\" are invalid: " + error.what());
    }
}

std::string ContentSettings::Serialize() const
{
    return engine::json::WritePretty(engine::json::ToJsonValue(*this), 2);
}

} // namespace engine::content
