#pragma once
// A publisher key pair made for one test: the private key as a PEM file in a scratch folder (what
// the content build reads), the public key in base64 (what the client's setting holds).
// Trust() makes it the client's one trusted key through the environment override, until the
// object goes.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include "engine/core/DeploymentSettings.h"
#include "engine/interpreter/PublisherKey.h"
#include "engine/interpreter/detail/Base64.h"
#include "tests/ScriptsGameCore/Common/TestSupport.h"
#include "tests/support/TempDir.h"
#include "tools/ModuleSigner.h"

namespace engine::interpreter::testing {

// Sets (or with nullopt removes) the environment override of a deployment setting, and puts the
// previous value back when it goes.
class ScopedSetting : public GameCore::test::ScopedEnv {
public:
    ScopedSetting(std::string_view key, std::optional<std::string> value)
        : ScopedEnv(DeploymentSettings::EnvironmentName(key), std::move(value))
    {
    }
};

class ScratchPublisher {
public:
    ScratchPublisher() : dir_("gc_publisher")
    {
        EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
        if (!key)
            throw std::runtime_error("cannot make an Ed25519 key");
        std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> owned(key, EVP_PKEY_free);
        std::string raw(PublisherKey::kKeySize, '\0');
        std::size_t length = raw.size();
        EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char*>(raw.data()), &length);
        publicKey_ = detail::EncodeBase64(raw);
        keyFile_ = dir_ / "signing_key.pem";
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_file(keyFile_.c_str(), "w"), BIO_free);
        if (!bio || PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1)
            throw std::runtime_error("cannot write the scratch signing key");
    }

    const std::filesystem::path& KeyFile() const { return keyFile_; }
    const std::string& PublicKey() const { return publicKey_; }
    std::string Sign(const std::string& metadataText) const
    {
        return tools::ModuleSigner::FromPemFile(keyFile_).Sign(metadataText);
    }
    void Trust() { trusted_.emplace(PublisherKey::kSettingKey, publicKey_); }

private:
    gctest::TempDir dir_;
    std::filesystem::path keyFile_;
    std::string publicKey_;
    std::optional<ScopedSetting> trusted_;
};

} // namespace engine::interpreter::testing
