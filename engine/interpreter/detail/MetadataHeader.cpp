/*
 * Checks the outer shape of a metadata document before its contents are used. ReadMetadataHeader
 * parses, then tests for an object, the format tag and an integer version, stopping at the first
 * failure. It accepts whatever integer it finds; refusing one is left to the caller, which gets
 * the result and message from RefuseVersion.
 */
#include "engine/interpreter/detail/MetadataHeader.h"

#include "engine/interpreter/ModuleMetadata.h"

namespace engine::interpreter::detail {

MetadataResult ReadMetadataHeader(std::string_view bytes, json::Json& doc, std::int64_t& version, std::string& error)
{
    try {
        doc = json::Parse(bytes);
    } catch (const std::exception& e) {
        error = std::string("not a JSON document: ") + e.what();
        return MetadataResult::BadFormat;
    }
    if (!doc.is_object()) {
        error = "the document is not a JSON object";
        return MetadataResult::BadFormat;
    }
    // A missing tag reads as null and fails here too. value() throws on a non-object, so the
    // object check must come first.
    if (doc.value("format", json::Json()) != json::Json(ModuleMetadata::kFormat)) {
        error = "\"format\" is not \"" + std::string(ModuleMetadata::kFormat) + "\"";
        return MetadataResult::BadFormat;
    }
    const json::Json& tag = doc.value("version", json::Json());
    if (!tag.is_number_integer()) {
        error = "\"version\" must be an integer";
        return MetadataResult::BadFormat;
    }
    version = tag.get<std::int64_t>();
    return MetadataResult::OK;
}

MetadataResult RefuseVersion(std::int64_t version, std::string& error)
{
    error = "format version " + std::to_string(version) + " is not read by this host (it reads "
        + std::to_string(ModuleMetadata::kVersion) + ")";
    return MetadataResult::UnsupportedVersion;
}

} // namespace engine::interpreter::detail
