// The content build signs module metadata with the key its settings name, and refuses to build
// metadata without one.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include "engine/interpreter/PublisherKey.h"
#include "engine/interpreter/SignedMetadata.h"
#include "engine/json/FileIo.h"
#include "engine/json/Json.h"
#include "tests/engine/interpreter/ScratchPublisher.h"
#include "tests/support/TempDir.h"
#include "tools/ContentBuilder.h"
#include "tools/ModuleSigner.h"

namespace {

namespace fs = std::filesystem;
using engine::interpreter::PublisherKey;
using engine::interpreter::SignedMetadata;
using engine::interpreter::testing::ScopedSetting;
using engine::interpreter::testing::ScratchPublisher;
using engine::json::Json;
using tools::ModuleSigner;

// Written to a file that is no key at all, so a message that quoted the file would be caught by
// looking for this text.
constexpr const char* kSecret = "PRIVATE-KEY-MATERIAL";

class ModuleSignerTest : public ::testing::Test {
protected:
    // A description with one module and its metadata.
    tools::ContentDescription Description()
    {
        std::ofstream(dir_ / "main.lua") << "engine.Log('main')";
        // The metadata entry has no source of its own: the build makes its text from the entries
        // listed in "modules", found by address, so the address there must repeat the first
        // entry's exactly.
        const Json entries = Json::array({
            {{"address", "Assets/Code/main.lua"}, {"source", "main.lua"}, {"kind", "text"}, {"labels", {"module"}}},
            {{"address", "Assets/Code/metadata.json"}, {"kind", "module_metadata"}, {"labels", {"aot_module"}},
                {"modules", {"Assets/Code/main.lua"}}},
        });
        return tools::ContentDescription::FromJson(
            {{"groups", Json::array({{{"name", "code"}, {"entries", entries}}})}}, dir_.Path());
    }

    // A null cipher writes the key unencrypted. The function returns void because ASSERT_EQ needs
    // it, and a failed assertion leaves this helper but not the test that called it.
    void WriteKey(const fs::path& file, EVP_PKEY* key, const EVP_CIPHER* cipher)
    {
        // Freeing the BIO on return closes the file, so the PEM is complete before a build opens
        // it.
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_file(file.c_str(), "w"), BIO_free);
        char passphrase[] = "passphrase";
        // The length passed is that of the passphrase without its terminating zero, 10 characters.
        ASSERT_EQ(
            PEM_write_bio_PrivateKey(bio.get(), key, cipher,
                cipher ? reinterpret_cast<unsigned char*>(passphrase) : nullptr, cipher ? 10 : 0, nullptr, nullptr),
            1);
    }

    gctest::TempDir dir_;
};

TEST_F(ModuleSignerTest, TheDemoKeyFileOfTheSettingsIsThePairOfTheTrustedDemoKey)
{
    // The repository's settings name the demo key beside themselves.
    const fs::path keyFile = ModuleSigner::KeyFile({});
    ASSERT_FALSE(keyFile.empty());
    EXPECT_EQ(keyFile.filename(), "module_signing_demo_key.pem");
    const std::string text = R"({"format": "gc.module-metadata"})";
    SignedMetadata signed_;
    std::string error;
    // Signing, parsing and verifying form one round trip: the private key comes from the file, the
    // public key from the settings, and the check at the end passes only if the two belong
    // together.
    ASSERT_EQ(SignedMetadata::Parse(ModuleSigner::FromPemFile(keyFile).Sign(text), signed_, error),
        engine::interpreter::MetadataResult::OK)
        << error;
    EXPECT_EQ(signed_.metadata, text);
    const auto key = PublisherKey::FromSettings(error);
    ASSERT_TRUE(key) << error;
    EXPECT_TRUE(key->Verifies(signed_.metadata, signed_.signature));
}

TEST_F(ModuleSignerTest, TheOptionComesBeforeTheSettingAndAnEnvironmentPathIsTakenAsGiven)
{
    EXPECT_EQ(ModuleSigner::KeyFile("/keys/option.pem"), fs::path("/keys/option.pem"));
    // A relative path must come back unchanged, not joined to the folder of the settings file.
    ScopedSetting setting(ModuleSigner::kSettingKey, "keys/env.pem");
    EXPECT_EQ(ModuleSigner::KeyFile({}), fs::path("keys/env.pem"));
    // Overrides are undone in reverse order of declaration, this one before the one above it.
    ScopedSetting none(ModuleSigner::kSettingKey, "");
    EXPECT_TRUE(ModuleSigner::KeyFile({}).empty());
}

TEST_F(ModuleSignerTest, TheBuildSignsWithTheGivenKey)
{
    ScratchPublisher publisher;
    tools::BuildOptions options;
    options.packageDir = dir_ / "package";
    options.signingKeyFile = publisher.KeyFile();
    tools::ContentBuilder::Build(Description(), options);
    // The bundle holds the envelope as text; find it by its format tag.
    const std::string bundle = engine::json::ReadFile(dir_ / "package" / "content" / "LinuxPlayer" / "code.bundle");
    const auto start = bundle.find("{\n  \"format\"");
    ASSERT_NE(start, std::string::npos);
    SignedMetadata signed_;
    std::string error;
    Json envelope;
    // The envelope is printed with indentation, so the first closing brace at the start of a line
    // is its end. With start at 100 and that "\n}" found at 400, the length is 400 + 2 - 100 =
    // 302, which takes in the line break and the brace.
    ASSERT_NO_THROW(envelope = Json::parse(bundle.substr(start, bundle.find("\n}", start) + 2 - start)));
    ASSERT_EQ(SignedMetadata::Parse(envelope.dump(), signed_, error), engine::interpreter::MetadataResult::OK) << error;
    // The check uses the scratch publisher's public key, so a build that signed with another key
    // fails here.
    const auto key = PublisherKey::FromBase64(publisher.PublicKey(), error);
    ASSERT_TRUE(key) << error;
    EXPECT_TRUE(key->Verifies(signed_.metadata, signed_.signature));
    EXPECT_NE(signed_.metadata.find("Assets/Code/main.lua"), std::string::npos);
}

TEST_F(ModuleSignerTest, BadKeysStopTheBuildBeforeItWritesAndNameTheFileButNotItsContent)
{
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> ed(
        EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), EVP_PKEY_free);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> ec(
        EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"), EVP_PKEY_free);
    // This is a good Ed25519 key that is merely encrypted, and the next is a readable key of the
    // wrong type, so each file has a single reason to be refused.
    WriteKey(dir_ / "encrypted.pem", ed.get(), EVP_aes_128_cbc());
    WriteKey(dir_ / "ec.pem", ec.get(), nullptr);
    std::ofstream(dir_ / "garbage.pem") << kSecret;
    struct Case {
        const char* name;
        fs::path keyFile; // empty: none given, and the setting names none
        const char* messagePart;
    };
    const std::vector<Case> cases {
        {"no key", {}, "no signing key is set"},
        {"missing file", dir_ / "missing.pem", "cannot be opened"},
        {"not a key", dir_ / "garbage.pem", "no unencrypted PEM private key"},
        {"encrypted key", dir_ / "encrypted.pem", "no unencrypted PEM private key"},
        {"another kind of key", dir_ / "ec.pem", "not an Ed25519 key"},
    };
    // Lives through the whole loop, so the case without a key file cannot pick up the key the
    // repository's settings name.
    ScopedSetting noSetting(ModuleSigner::kSettingKey, "");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tools::BuildOptions options;
        options.packageDir = dir_ / "package";
        options.signingKeyFile = c.keyFile;
        try {
            tools::ContentBuilder::Build(Description(), options);
            ADD_FAILURE() << "the build went through";
        } catch (const std::runtime_error& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.messagePart), std::string::npos) << message;
            if (!c.keyFile.empty()) {
                EXPECT_NE(message.find(c.keyFile.filename().string()), std::string::npos) << message;
            }
            EXPECT_EQ(message.find(kSecret), std::string::npos) << message;
        }
        // Checked after each case, since all of them build into the same folder and a leftover
        // would hide which one wrote it.
        EXPECT_FALSE(fs::exists(dir_ / "package"));
    }
}

} // namespace
