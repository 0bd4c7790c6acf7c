/*
 * Loads an Ed25519 private key from a PEM file and uses it to wrap module metadata in a signed
 * envelope. KeyFile picks the path, FromPemFile turns it into a signer that owns the key, and Sign
 * may then be called repeatedly, with a fresh context each time. OpenSSL objects are held by
 * unique_ptr, so they are freed on the throwing paths too.
 */
#include "tools/ModuleSigner.h"

#include <cstdlib>
#include <optional>
#include <stdexcept>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include "engine/core/DeploymentSettings.h"
#include "engine/interpreter/SignedMetadata.h"

namespace tools {

namespace fs = std::filesystem;

// Defined here so that the header needs no OpenSSL types.
struct ModuleSigner::Key {
    struct Free {
        void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
    };
    std::unique_ptr<EVP_PKEY, Free> pkey;
};

namespace {

// Refuses every passphrase prompt: the default one would wait for a terminal.
int NoPassphrase(char*, int, int, void*) { return -1; }

// Empties OpenSSL's per-thread error queue before throwing, so that a later call does not find
// this failure there.
[[noreturn]] void Fail(const fs::path& file, const std::string& why)
{
    ERR_clear_error();
    throw std::runtime_error("module signing key " + file.generic_string() + ": " + why);
}

} // namespace

ModuleSigner::ModuleSigner(std::unique_ptr<Key> key) : key_(std::move(key)) { }
ModuleSigner::ModuleSigner(ModuleSigner&&) noexcept = default;
ModuleSigner& ModuleSigner::operator=(ModuleSigner&&) noexcept = default;
// The destructor and moves are defaulted here, where Key is complete, as unique_ptr needs that to
// delete it. A moved-from signer holds no key and must not sign.
ModuleSigner::~ModuleSigner() = default;

ModuleSigner ModuleSigner::FromPemFile(const fs::path& file)
{
    struct FreeBio {
        void operator()(BIO* bio) const { BIO_free(bio); }
    };
    std::unique_ptr<BIO, FreeBio> bio(BIO_new_file(file.c_str(), "r"));
    if (!bio)
        Fail(file, "the file cannot be opened");
    auto key = std::make_unique<Key>();
    key->pkey.reset(PEM_read_bio_PrivateKey(bio.get(), nullptr, NoPassphrase, nullptr));
    if (!key->pkey)
        Fail(file, "the file holds no unencrypted PEM private key");
    // PEM can hold other kinds, such as RSA, and Sign relies on Ed25519's one-piece signing.
    if (EVP_PKEY_get_id(key->pkey.get()) != EVP_PKEY_ED25519)
        Fail(file, "the key is not an Ed25519 key");
    return ModuleSigner(std::move(key));
}

fs::path ModuleSigner::KeyFile(const fs::path& option)
{
    if (!option.empty())
        return option;
    const std::optional<std::string> value = engine::DeploymentSettings::Get(kSettingKey);
    // An empty path tells the caller that no key is configured.
    if (!value || value->empty())
        return {};
    fs::path path(*value);
    // The settings file names the key beside itself, wherever the build runs from.
    const bool fromEnvironment = std::getenv(engine::DeploymentSettings::EnvironmentName(kSettingKey).c_str());
    const fs::path settingsFile = engine::DeploymentSettings::SourceFile();
    // With the settings file in /conf, "keys/a.pem" becomes /conf/keys/a.pem; the same value from
    // the environment stays relative to the working directory.
    if (path.is_relative() && !fromEnvironment && !settingsFile.empty())
        path = settingsFile.parent_path() / path;
    return path;
}

std::string ModuleSigner::Sign(std::string_view metadataText) const
{
    struct FreeContext {
        void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
    };
    std::unique_ptr<EVP_MD_CTX, FreeContext> context(EVP_MD_CTX_new());
    engine::interpreter::SignedMetadata signed_;
    signed_.metadata = std::string(metadataText);
    // The key size is the upper limit for a signature. EVP_DigestSign takes it in length and puts
    // the real size there, to which the buffer is cut below.
    signed_.signature.resize(EVP_PKEY_get_size(key_->pkey.get()));
    std::size_t length = signed_.signature.size();
    // Ed25519 hashes the message itself, so no digest is named and the message goes in one piece.
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key_->pkey.get()) != 1
        || EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signed_.signature.data()), &length,
               reinterpret_cast<const unsigned char*>(metadataText.data()), metadataText.size())
            != 1) {
        ERR_clear_error();
        throw std::runtime_error("module metadata cannot be signed (the signing key failed)");
    }
    signed_.signature.resize(length);
    return signed_.Serialize();
}

} // namespace tools
