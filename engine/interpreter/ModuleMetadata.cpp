/*
 * Builds, writes and reads the document that ties module names to the SHA-256 digests of their
 * texts. Describe hashes the texts and Serialize turns the result into JSON; Parse goes the other
 * way, first through detail::ReadMetadataHeader for the JSON and the version, then field by field.
 * Parse fills a local value and moves it out only at the end, so a refused document leaves the
 * caller's object as it was.
 */
#include "engine/interpreter/ModuleMetadata.h"

#include <array>
#include <set>

#include <openssl/evp.h>

#include "engine/interpreter/detail/MetadataHeader.h"
#include "engine/json/Json.h"

namespace engine::interpreter {

using engine::json::Json;

namespace {

bool IsDigest(const std::string& text)
{
    // Only the form Digest writes passes: 32 bytes as 64 characters in lower case, so equal
    // digests are equal strings.
    if (text.size() != 64)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

} // namespace

std::string ModuleMetadata::Digest(std::string_view text)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest {};
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 is not available");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    // The high half of a byte comes first: 0x3a gives '3' from the shift and 'a' from the mask.
    for (unsigned int i = 0; i < length; ++i) {
        out.push_back(kHex[digest[i] >> 4]);
        out.push_back(kHex[digest[i] & 0xF]);
    }
    return out;
}

ModuleMetadata ModuleMetadata::Describe(
    std::string name, const std::vector<std::pair<std::string, std::string>>& modules, std::vector<std::string> hostApi)
{
    ModuleMetadata metadata;
    metadata.name = std::move(name);
    metadata.hostApi = std::move(hostApi);
    for (const auto& [moduleName, text] : modules)
        metadata.modules.push_back({moduleName, Digest(text)});
    return metadata;
}

std::string ModuleMetadata::Serialize() const
{
    Json doc = Json::object();
    doc["format"] = kFormat;
    doc["version"] = kVersion;
    doc["name"] = name;
    doc["hostApi"] = hostApi;
    Json list = Json::array();
    for (const auto& m : modules)
        list.push_back(Json {{"name", m.name}, {"sha256", m.sha256}});
    doc["modules"] = std::move(list);
    return engine::json::WritePretty(doc, 2);
}

MetadataResult ModuleMetadata::Parse(std::string_view bytes, ModuleMetadata& out, std::string& error)
{
    Json doc;
    std::int64_t version = 0;
    if (MetadataResult header = detail::ReadMetadataHeader(bytes, doc, version, error); header != MetadataResult::OK)
        return header;
    const auto fail = [&error](std::string what) {
        error = std::move(what);
        return MetadataResult::BadFormat;
    };
    // The version is checked before the other fields, so a document of another version is reported
    // as such and not as malformed.
    if (version != kVersion)
        return detail::RefuseVersion(version, error);
    ModuleMetadata parsed;
    // A missing name is accepted and stays empty; only a name of another type is refused.
    if (auto it = doc.find("name"); it != doc.end()) {
        if (!it->is_string())
            return fail("\"name\" must be a string");
        parsed.name = it->get<std::string>();
    }
    auto api = doc.find("hostApi");
    if (api == doc.end() || !api->is_array())
        return fail("\"hostApi\" must be an array of strings");
    for (const auto& entry : *api) {
        if (!entry.is_string())
            return fail("\"hostApi\" must be an array of strings");
        parsed.hostApi.push_back(entry.get<std::string>());
    }
    auto modules = doc.find("modules");
    if (modules == doc.end() || !modules->is_array())
        return fail("\"modules\" must be an array");
    std::set<std::string> seen;
    for (const auto& entry : *modules) {
        if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string() || !entry.contains("sha256")
            || !entry["sha256"].is_string())
            return fail("every module needs a string \"name\" and \"sha256\"");
        ModuleRecord record {entry["name"].get<std::string>(), entry["sha256"].get<std::string>()};
        if (record.name.empty())
            return fail("a module has an empty name");
        if (!IsDigest(record.sha256))
            return fail("the digest of module '" + record.name + "' is not 64 lower-case hex digits");
        // insert reports false for a name already seen. Find returns the first match, so a second
        // record of that name could never be found.
        if (!seen.insert(record.name).second)
            return fail("module '" + record.name + "' is named twice");
        parsed.modules.push_back(std::move(record));
    }
    out = std::move(parsed);
    return MetadataResult::OK;
}

// The result points into modules, so changing that vector can invalidate it; nullptr means no
// record has the name.
const ModuleRecord* ModuleMetadata::Find(std::string_view moduleName) const
{
    for (const auto& m : modules)
        if (m.name == moduleName)
            return &m;
    return nullptr;
}

} // namespace engine::interpreter
