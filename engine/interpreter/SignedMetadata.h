#pragma once
// Module metadata as it travels: the metadata document's exact text (ModuleMetadata.h) and the
// publisher's detached Ed25519 signature over those bytes, in an envelope of the same format tag:
//
//   {"format": "gc.module-metadata", "version": 2,
//    "metadata": "<the metadata document, itself tagged \"gc.module-metadata\" version 2>",
//    "signature": "<base64 of the 64-byte Ed25519 signature of the metadata text's UTF-8 bytes>"}
//
// The signed bytes are the JSON string "metadata" decoded, so the reader checks exactly what the
// content build signed without writing any JSON again. Version 1 metadata was the bare document
// without signature; it is refused as unsigned. The content build signs (tools/ModuleSigner.h);
// Interpreter::LoadMetadata checks the signature with the PublisherKey before it reads the text.
#include <string>
#include <string_view>

#include "engine/interpreter/MetadataResult.h"

namespace engine::interpreter {

struct SignedMetadata {
    // The format version of unsigned metadata, which no host accepts any more.
    static constexpr int kUnsignedVersion = 1;

    std::string metadata; // the signed text
    std::string signature; // 64 raw bytes

    std::string Serialize() const;
    // OK and `out` filled, or with `error` saying what is wrong: BadFormat (not an envelope of
    // this format, "metadata" not a string), UnsupportedVersion, SignatureInvalid (unsigned
    // version 1, no "signature", or one that is not base64 of 64 bytes). Verifying the signature
    // is the caller's step.
    static MetadataResult Parse(std::string_view bytes, SignedMetadata& out, std::string& error);
};

} // namespace engine::interpreter
