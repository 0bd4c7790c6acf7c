#pragma once
// Errors of the content system. Every failure that reaches a caller (a failed handle's
// OperationException, a thrown call) carries one of these, so a caller can tell what failed
// from the type alone and read the detail from what().
#include <stdexcept>
#include <string>

namespace engine::content {

class ContentError : public std::runtime_error {
public:
    explicit ContentError(const std::string& message) : std::runtime_error(message) { }
};

// No location under the requested key (and type), or the key itself is unusable.
class InvalidKeyException : public ContentError {
public:
    using ContentError::ContentError;
};

// A catalog or settings file that cannot be read, does not parse, or does not match its hash.
class CatalogError : public ContentError {
public:
    using ContentError::ContentError;
};

// Bytes that are no bundle of ours, or a bundle whose index is inconsistent.
class BundleError : public ContentError {
public:
    using ContentError::ContentError;
};

// A path from content (internal id, bundle name) that would leave the folder it belongs to.
class PathConfinementError : public ContentError {
public:
    using ContentError::ContentError;
};

// A location whose provider id names no registered provider, or a provider that failed.
class ProviderError : public ContentError {
public:
    using ContentError::ContentError;
};

} // namespace engine::content
