/*
 * Writes and reads the JSON envelope that carries a metadata document and its signature. Parse
 * goes from the header to the version, the text and then the signature, and stops at the first
 * problem. It checks only the signature's form and does not look inside the metadata text.
 */
#include "engine/interpreter/SignedMetadata.h"

#include "engine/interpreter/ModuleMetadata.h"
#include "engine/interpreter/PublisherKey.h"
#include "engine/interpreter/detail/Base64.h"
#include "engine/interpreter/detail/MetadataHeader.h"

namespace engine::interpreter {

using engine::json::Json;

std::string SignedMetadata::Serialize() const
{
    Json doc = Json::object();
    doc["format"] = ModuleMetadata::kFormat;
    doc["version"] = ModuleMetadata::kVersion;
    doc["metadata"] = metadata;
    doc["signature"] = detail::EncodeBase64(signature);
    return engine::json::WritePretty(doc, 2);
}

MetadataResult SignedMetadata::Parse(std::string_view bytes, SignedMetadata& out, std::string& error)
{
    Json doc;
    std::int64_t version = 0;
    if (MetadataResult header = detail::ReadMetadataHeader(bytes, doc, version, error); header != MetadataResult::OK)
        return header;
    // Tested before the general version check, so version 1 gets this result and not the one
    // RefuseVersion picks.
    if (version == kUnsignedVersion) {
        error = "unsigned metadata (format version 1); only metadata signed by the publisher is accepted";
        return MetadataResult::SignatureInvalid;
    }
    if (version != ModuleMetadata::kVersion)
        return detail::RefuseVersion(version, error);
    auto text = doc.find("metadata");
    if (text == doc.end() || !text->is_string()) {
        error = "\"metadata\" must be the text of the metadata document";
        return MetadataResult::BadFormat;
    }
    auto signature = doc.find("signature");
    // A JSON null counts as missing; other non-string values go on to the message about base64.
    if (signature == doc.end() || signature->is_null()) {
        error = "the metadata carries no signature";
        return MetadataResult::SignatureInvalid;
    }
    std::optional<std::string> raw;
    if (signature->is_string())
        raw = detail::DecodeBase64(signature->get<std::string>());
    // raw is empty for a non-string or for text DecodeBase64 refuses; the size test catches
    // well-formed base64 of another length.
    if (!raw || raw->size() != PublisherKey::kSignatureSize) {
        error = "\"signature\" is not base64 of a " + std::to_string(PublisherKey::kSignatureSize)
            + "-byte Ed25519 signature";
        return MetadataResult::SignatureInvalid;
    }
    // Nothing is written to out before this point, so a failed Parse leaves it as it was.
    out.metadata = text->get<std::string>();
    out.signature = std::move(*raw);
    return MetadataResult::OK;
}

} // namespace engine::interpreter
