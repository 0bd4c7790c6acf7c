/*
 * Loads an Ed25519 public key and checks signatures with it through OpenSSL. FromSettings fetches
 * the text and leaves decoding, the length check and key creation to FromBase64; both return
 * nullopt and fill error on failure. Verifies then uses the stored key and reports a failure
 * inside OpenSSL, like a wrong signature, as false.
 */
#include "engine/interpreter/PublisherKey.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include "engine/core/DeploymentSettings.h"
#include "engine/interpreter/detail/Base64.h"

namespace engine::interpreter {

struct PublisherKey::Key {
    struct Free {
        void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
    };
    std::unique_ptr<EVP_PKEY, Free> pkey;
};

PublisherKey::PublisherKey(std::unique_ptr<Key> key) : key_(std::move(key)) { }
// The moves and the destructor are defined here because unique_ptr needs the complete Key to
// delete it, and the header only declares that type.
PublisherKey::PublisherKey(PublisherKey&&) noexcept = default;
PublisherKey& PublisherKey::operator=(PublisherKey&&) noexcept = default;
PublisherKey::~PublisherKey() = default;

std::optional<PublisherKey> PublisherKey::FromSettings(std::string& error)
{
    const std::optional<std::string> text = DeploymentSettings::Get(kSettingKey);
    if (!text || text->empty()) {
        error = "the deployment setting " + std::string(kSettingKey)
            + " is not set, so no signature can be checked and no metadata is accepted";
        return std::nullopt;
    }
    auto key = FromBase64(*text, error);
    // FromBase64 words its errors without a subject, such as "is not base64", so that the
    // setting's name can go in front.
    if (!key)
        error = "the deployment setting " + std::string(kSettingKey) + " " + error;
    return key;
}

std::optional<PublisherKey> PublisherKey::FromBase64(std::string_view text, std::string& error)
{
    const std::optional<std::string> raw = detail::DecodeBase64(text);
    if (!raw) {
        error = "is not base64";
        return std::nullopt;
    }
    if (raw->size() != kKeySize) {
        error = "is not an Ed25519 public key (" + std::to_string(raw->size()) + " bytes instead of "
            + std::to_string(kKeySize) + ")";
        return std::nullopt;
    }
    auto key = std::make_unique<Key>();
    key->pkey.reset(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(raw->data()), raw->size()));
    if (!key->pkey) {
        // OpenSSL queues errors per thread; clearing them keeps this failure from showing up in a
        // later, unrelated check.
        ERR_clear_error();
        error = "is not a usable Ed25519 public key";
        return std::nullopt;
    }
    return PublisherKey(std::move(key));
}

bool PublisherKey::Verifies(std::string_view message, std::string_view signature) const
{
    if (signature.size() != kSignatureSize)
        return false;
    struct FreeContext {
        void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
    };
    // A failed allocation leaves the context null, which the chain of conditions below turns into
    // false.
    std::unique_ptr<EVP_MD_CTX, FreeContext> context(EVP_MD_CTX_new());
    // Ed25519 hashes the message itself, so no digest is named and the message goes in one piece.
    const bool valid = context && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key_->pkey.get()) == 1
        && EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
               reinterpret_cast<const unsigned char*>(message.data()), message.size())
            == 1;
    ERR_clear_error();
    return valid;
}

} // namespace engine::interpreter
