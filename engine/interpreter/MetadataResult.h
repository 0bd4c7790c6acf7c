#pragma once
// The outcome of a metadata load; the patch flow logs the name.
#include <string_view>

namespace engine::interpreter {

enum class MetadataResult {
    OK,
    // Not our metadata document (not JSON, wrong format tag, a field missing or malformed).
    BadFormat,
    // A format version this host does not read.
    UnsupportedVersion,
    // A mode value outside MetadataMode.
    InvalidMode,
    // The metadata names a host function this host does not offer.
    MissingHostApi,
    // Consistent mode: the host offers functions the metadata does not name.
    HostApiMismatch,
    // A module it names was already recorded (by earlier metadata) with another digest.
    ConflictingModule,
    // Unsigned metadata, or a signature that the trusted publisher key does not verify.
    SignatureInvalid,
    // The deployment setting of the trusted publisher key is missing or not a key, so no metadata
    // can be verified and none is accepted.
    NoTrustedKey,
};

inline std::string_view MetadataResultName(MetadataResult result)
{
    switch (result) {
    case MetadataResult::OK:
        return "OK";
    case MetadataResult::BadFormat:
        return "BadFormat";
    case MetadataResult::UnsupportedVersion:
        return "UnsupportedVersion";
    case MetadataResult::InvalidMode:
        return "InvalidMode";
    case MetadataResult::MissingHostApi:
        return "MissingHostApi";
    case MetadataResult::HostApiMismatch:
        return "HostApiMismatch";
    case MetadataResult::ConflictingModule:
        return "ConflictingModule";
    case MetadataResult::SignatureInvalid:
        return "SignatureInvalid";
    case MetadataResult::NoTrustedKey:
        return "NoTrustedKey";
    }
    return "Unknown";
}

} // namespace engine::interpreter
