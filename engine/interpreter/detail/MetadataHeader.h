#pragma once
// Engine-internal: the first look at a "gc.module-metadata" document, shared by the signed
// envelope and the metadata inside it, which both carry the format tag and a version.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/interpreter/MetadataResult.h"
#include "engine/json/Json.h"

namespace engine::interpreter::detail {

// OK with `doc` and `version` filled when `bytes` is a JSON object tagged "gc.module-metadata"
// with an integer "version"; BadFormat with `error` saying what is wrong otherwise.
MetadataResult ReadMetadataHeader(std::string_view bytes, json::Json& doc, std::int64_t& version, std::string& error);
// UnsupportedVersion, with `error` naming `version` and the one this host reads.
MetadataResult RefuseVersion(std::int64_t version, std::string& error);

} // namespace engine::interpreter::detail
