/*
 * Turns each localization table entry of a content description into ordinary config entries, one
 * per locale. ExpandLocalizationTables reads the table file, FromJson checks it and builds a
 * LocalizationTable, and Address and ConfigFor then produce the address and document for each
 * locale. All checking happens in FromJson, and the later steps rely on it: every entry holds a
 * text for exactly the listed locales. Any error is thrown as a runtime_error that names the table
 * file, and no partial description is returned.
 */
#include "tools/LocalizationTables.h"

#include <algorithm>
#include <stdexcept>

#include "engine/json/FileIo.h"
#include "engine/localization/AssetTable.h"
#include "engine/localization/StringTable.h"

namespace tools {

namespace fs = std::filesystem;
using engine::json::Json;

namespace {

constexpr const char* kKind = "localization_table";

} // namespace

// Checks run from the outside in, and the first failure throws. Locales must be read before
// entries, because each entry is checked against the finished locale list.
LocalizationTable LocalizationTable::FromJson(const Json& json, const std::string& place)
{
    if (!json.is_object()) {
        throw std::runtime_error(place + ": a table description must be a JSON object");
    }
    LocalizationTable table;
    const auto collection = json.find("collection");
    if (collection == json.end() || !collection->is_string() || collection->get<std::string>().empty()) {
        throw std::runtime_error(place + ": \"collection\" must name the table collection");
    }
    table.collection = collection->get<std::string>();
    if (table.collection.find('/') != std::string::npos) {
        throw std::runtime_error(place + ": the collection \"" + table.collection + "\" may not hold '/'");
    }
    // A missing "type" leaves assets false, meaning a string table. A value that is not a string,
    // such as 5, equals neither name and is refused as well.
    if (const auto type = json.find("type"); type != json.end()) {
        if (*type == "asset") {
            table.assets = true;
        } else if (*type != "string") {
            throw std::runtime_error(place + ": \"type\" must be \"string\" or \"asset\"");
        }
    }
    const auto locales = json.find("locales");
    if (locales == json.end() || !locales->is_array() || locales->empty()) {
        throw std::runtime_error(place + ": \"locales\" must list the locale codes");
    }
    for (const auto& code : *locales) {
        if (!code.is_string() || code.get<std::string>().empty()
            || code.get<std::string>().find('/') != std::string::npos) {
            throw std::runtime_error(place + ": every locale must be a code (a string without '/')");
        }
        // A repeated code would make the expansion emit two entries with the same address.
        if (std::find(table.locales.begin(), table.locales.end(), code.get<std::string>()) != table.locales.end()) {
            throw std::runtime_error(place + ": the locale \"" + code.get<std::string>() + "\" is listed twice");
        }
        table.locales.push_back(code.get<std::string>());
    }
    const auto entries = json.find("entries");
    if (entries == json.end() || !entries->is_object()) {
        throw std::runtime_error(place + ": \"entries\" must be an object of key -> texts");
    }
    for (const auto& [key, value] : entries->items()) {
        const std::string where = place + ": entry \"" + key + "\"";
        std::map<std::string, std::string> texts;
        // One plain text is copied to every locale: with locales "en" and "zh-TW", "OK" becomes
        // {"en": "OK", "zh-TW": "OK"}.
        if (value.is_string()) {
            for (const auto& code : table.locales) {
                texts[code] = value.get<std::string>();
            }
        } else if (value.is_object()) {
            for (const auto& [code, text] : value.items()) {
                if (std::find(table.locales.begin(), table.locales.end(), code) == table.locales.end()) {
                    throw std::runtime_error(where + ": the locale \"" + code + "\" is not in \"locales\"");
                }
                if (!text.is_string()) {
                    throw std::runtime_error(where + ": the text for \"" + code + "\" must be a string");
                }
                texts[code] = text.get<std::string>();
            }
            // The loop above refused codes that are not listed; this one finds listed codes
            // without a text. Together they make the keys of texts equal to the locale list, which
            // ConfigFor depends on. With locales "en" and "zh-TW", {"en": "Hi"} fails here for
            // "zh-TW".
            for (const auto& code : table.locales) {
                if (!texts.contains(code)) {
                    throw std::runtime_error(where + ": no text for the locale \"" + code + "\"");
                }
            }
        } else {
            throw std::runtime_error(where + ": must be a text or an object of locale -> text");
        }
        table.entries.emplace_back(key, std::move(texts));
    }
    return table;
}

std::string LocalizationTable::Address(const std::string& locale) const
{
    return assets ? engine::localization::AssetTable::TableAddress(collection, locale)
                  : engine::localization::StringTable::TableAddress(collection, locale);
}

// The locale should be one of the table's own: for any other, at() throws std::out_of_range as
// soon as there is an entry.
Json LocalizationTable::ConfigFor(const std::string& locale) const
{
    // Starts as an object so that a table with no entries, which FromJson accepts, gives
    // "entries": {} and not null.
    Json texts = Json::object();
    for (const auto& [key, byLocale] : entries) {
        texts[key] = byLocale.at(locale);
    }
    return {{"type", assets ? "engine.localization.AssetTable" : "engine.localization.StringTable"},
        {"fields", {{"tableCollectionName", collection}, {"localeIdentifier", locale}, {"entries", std::move(texts)}}}};
}

// Works on a copy, so the caller's description stays as it was. Group order is kept, and the
// entries made from a table take its place in the group, in locale order.
ContentDescription ExpandLocalizationTables(const ContentDescription& description)
{
    ContentDescription expanded = description;
    for (auto& group : expanded.groups) {
        std::vector<ContentEntry> entries;
        for (auto& entry : group.entries) {
            if (entry.kind != kKind) {
                // Moving is fine because entry belongs to the copy, and group.entries is replaced
                // as a whole after the loop.
                entries.push_back(std::move(entry));
                continue;
            }
            const fs::path path = description.sourceRoot / entry.source;
            const std::string place = "localization table " + path.generic_string();
            Json json;
            // Only reading and parsing are wrapped, to put the place in front of their errors.
            // FromJson is called outside because its messages already begin with it.
            try {
                json = engine::json::Parse(engine::json::ReadFile(path), path.generic_string());
            } catch (const std::exception& error) {
                throw std::runtime_error(place + ": cannot be read: " + error.what());
            }
            const LocalizationTable table = LocalizationTable::FromJson(json, place);
            for (const auto& locale : table.locales) {
                ContentEntry made;
                made.address = table.Address(locale);
                made.kind = "config";
                // Source and labels are copied, not moved, since the same entry serves every
                // locale. Source still names the table description, while the content itself is in
                // generated.
                made.source = entry.source;
                made.labels = entry.labels;
                made.generated = engine::json::WriteCompact(table.ConfigFor(locale));
                entries.push_back(std::move(made));
            }
        }
        group.entries = std::move(entries);
    }
    return expanded;
}

} // namespace tools
