/*
 * Reads and writes the JSON of a localization table. Reading knows nothing of how a table stores
 * its entries: it empties and fills the table through two callbacks, while writing takes the
 * entries as a ready JSON value.
 */
#include "engine/localization/TableEntries.h"

#include "engine/json/JsonError.h"

namespace engine::localization::detail {

void ReadTableJson(const engine::json::Json& in, std::string& collection, std::string& locale,
    const std::function<void()>& clearEntries, const std::function<void(std::string, std::string)>& add)
{
    engine::json::detail::RequireObject(in);
    engine::json::ReadField(in, "tableCollectionName", collection);
    engine::json::ReadField(in, "localeIdentifier", locale);
    // A missing or null "entries" returns before anything is cleared, so the table keeps its
    // entries; an empty object {} does empty it.
    auto it = in.find("entries");
    if (it == in.end() || it->is_null())
        return;
    if (!it->is_object())
        throw engine::json::JsonError(
            std::string("expected an object of key -> text, got ") + it->type_name(), "entries");
    // Cleared only after the type check, so an "entries" of the wrong type throws with the old
    // entries still in place.
    clearEntries();
    for (const auto& [key, value] : it->items()) {
        if (!value.is_string())
            throw engine::json::JsonError(std::string("expected a string, got ") + value.type_name(), "entries." + key);
        add(key, value.get<std::string>());
    }
}

engine::json::Json WriteTableJson(const std::string& collection, const std::string& locale, engine::json::Json entries)
{
    engine::json::Json out = engine::json::Json::object();
    out["tableCollectionName"] = collection;
    out["localeIdentifier"] = locale;
    out["entries"] = std::move(entries);
    return out;
}

} // namespace engine::localization::detail
