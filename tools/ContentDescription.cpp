/*
 * Turns the JSON content description into a ContentDescription and rejects malformed input on the
 * way. Load reads and parses the file and passes the result to FromJson together with the file's
 * folder. FromJson walks the groups and their entries in document order and fetches fields through
 * three small readers, which throw std::runtime_error naming the place at fault. Only the shape is
 * checked here: unknown keys pass unnoticed, and kinds, names and sources are taken as written.
 */
#include "tools/ContentDescription.h"

#include <stdexcept>

#include "engine/json/FileIo.h"

namespace tools {

using engine::json::Json;

namespace {

// Only an absent key counts as missing. A key that is present but empty satisfies required, and a
// JSON null is rejected even for an optional key because it is not a string.
std::string Text(const Json& object, const char* key, const std::string& place, bool required)
{
    const auto it = object.find(key);
    if (it == object.end()) {
        if (required) {
            throw std::runtime_error(place + ": \"" + key + "\" is missing");
        }
        return {};
    }
    if (!it->is_string()) {
        throw std::runtime_error(place + ": \"" + key + "\" must be a string");
    }
    return it->get<std::string>();
}

// Absent means false. There is no coercion, so 1 or "true" throws.
bool Flag(const Json& object, const char* key, const std::string& place)
{
    const auto it = object.find(key);
    if (it == object.end()) {
        return false;
    }
    if (!it->is_boolean()) {
        throw std::runtime_error(place + ": \"" + key + "\" must be true or false");
    }
    return it->get<bool>();
}

std::vector<std::string> Strings(const Json& object, const char* key, const std::string& place)
{
    std::vector<std::string> out;
    const auto it = object.find(key);
    if (it == object.end()) {
        return out;
    }
    // Throws on every call, so the code after a failed check is not reached and a value that is no
    // string never gets to get<std::string>().
    const auto fail = [&] { throw std::runtime_error(place + ": \"" + key + "\" must be an array of strings"); };
    if (!it->is_array()) {
        fail();
    }
    for (const auto& value : *it) {
        if (!value.is_string()) {
            fail();
        }
        out.push_back(value.get<std::string>());
    }
    return out;
}

} // namespace

ContentDescription ContentDescription::FromJson(const Json& json, std::filesystem::path sourceRoot)
{
    if (!json.is_object()) {
        throw std::runtime_error("content description: must be a JSON object");
    }
    ContentDescription description;
    description.sourceRoot = std::move(sourceRoot);
    // A missing or empty buildTarget leaves the struct's default in place.
    if (auto target = Text(json, "buildTarget", "content description", false); !target.empty()) {
        description.buildTarget = target;
    }
    description.remoteLoadUrl = Text(json, "remoteLoadUrl", "content description", false);
    description.remoteFolder = Text(json, "remoteFolder", "content description", false);
    // Must run after buildTarget is settled: with buildTarget "Foo" and no remoteFolder, the
    // folder becomes "Foo".
    if (description.remoteFolder.empty()) {
        description.remoteFolder = description.buildTarget;
    }
    if (const auto it = json.find("gameVersion"); it != json.end()) {
        if (!it->is_object()) {
            throw std::runtime_error("content description: \"gameVersion\" must be an object");
        }
        // Copied whole, with no look at its fields; without the key it stays an empty object.
        description.gameVersion = *it;
    }
    const auto groups = json.find("groups");
    if (groups == json.end() || !groups->is_array()) {
        throw std::runtime_error("content description: \"groups\" must be an array");
    }
    for (std::size_t g = 0; g < groups->size(); ++g) {
        const Json& node = (*groups)[g];
        // Indexes count from zero, so the third entry of the first group is reported as
        // groups[0].entries[2].
        const std::string place = "groups[" + std::to_string(g) + "]";
        if (!node.is_object()) {
            throw std::runtime_error(place + ": must be an object");
        }
        ContentGroup group;
        group.name = Text(node, "name", place, true);
        group.remote = Flag(node, "remote", place);
        group.encrypt = Flag(node, "encrypt", place);
        group.provider = Text(node, "provider", place, false);
        const auto entries = node.find("entries");
        if (entries == node.end() || !entries->is_array()) {
            throw std::runtime_error(place + ": \"entries\" must be an array");
        }
        for (std::size_t e = 0; e < entries->size(); ++e) {
            const Json& item = (*entries)[e];
            const std::string where = place + ".entries[" + std::to_string(e) + "]";
            if (!item.is_object()) {
                throw std::runtime_error(where + ": must be an object");
            }
            ContentEntry entry;
            entry.kind = Text(item, "kind", where, true);
            // The kind has to be read first, since it decides which of the next two fields are
            // required. An unknown kind is not refused here and needs both.
            entry.address = Text(item, "address", where, entry.kind != "localization_table");
            entry.source = Text(item, "source", where, entry.kind != "module_metadata");
            entry.type = Text(item, "type", where, false);
            entry.labels = Strings(item, "labels", where);
            entry.modules = Strings(item, "modules", where);
            group.entries.push_back(std::move(entry));
        }
        description.groups.push_back(std::move(group));
    }
    return description;
}

ContentDescription ContentDescription::Load(const std::filesystem::path& path)
{
    // The path is also handed to Parse, with forward slashes, as the name of the text.
    const Json json = engine::json::Parse(engine::json::ReadFile(path), path.generic_string());
    return FromJson(json, path.parent_path());
}

} // namespace tools
