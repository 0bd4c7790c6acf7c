#pragma once
// The one Ed25519 public key whose signatures on module metadata this client accepts: the
// deployment setting "module_signing_public_key", base64 of the raw 32-byte key. Metadata and
// modules come from the content server, so only the publisher's signature shows that the code is
// the publisher's; see SignedMetadata.h for what is signed.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine::interpreter {

class PublisherKey {
public:
    static constexpr std::string_view kSettingKey = "module_signing_public_key";
    static constexpr std::size_t kKeySize = 32;
    static constexpr std::size_t kSignatureSize = 64;

    // The key of the deployment setting; nullopt with `error` saying why when it is not set or is
    // not base64 of 32 bytes (the setting's value is never put into `error`).
    static std::optional<PublisherKey> FromSettings(std::string& error);
    // The same from base64 text.
    static std::optional<PublisherKey> FromBase64(std::string_view text, std::string& error);

    PublisherKey(PublisherKey&&) noexcept;
    PublisherKey& operator=(PublisherKey&&) noexcept;
    ~PublisherKey();

    // True only when `signature` (64 raw bytes) is this key's Ed25519 signature of exactly `message`.
    bool Verifies(std::string_view message, std::string_view signature) const;

private:
    struct Key;
    explicit PublisherKey(std::unique_ptr<Key> key);
    std::unique_ptr<Key> key_;
};

} // namespace engine::interpreter
