#pragma once
// The publisher's Ed25519 private key, with which the content build signs module metadata
// (engine/interpreter/SignedMetadata.h). The key is an unencrypted PEM file; which file is a
// setting of the build: the --signing-key option of content_build, else the deployment setting
// "module_signing_key_file" (a relative path there is taken from the settings file's folder, one
// given through the environment from the working directory). Neither the key nor the file's
// content is ever logged or put into an error message.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace tools {

class ModuleSigner {
public:
    static constexpr std::string_view kSettingKey = "module_signing_key_file";

    // Throws std::runtime_error naming the file when it cannot be read or holds no Ed25519
    // private key (an encrypted one included: the build never asks for a passphrase).
    static ModuleSigner FromPemFile(const std::filesystem::path& file);
    // `option` when it is not empty, else the file the deployment setting names; empty when
    // neither names one.
    static std::filesystem::path KeyFile(const std::filesystem::path& option);

    ModuleSigner(ModuleSigner&&) noexcept;
    ModuleSigner& operator=(ModuleSigner&&) noexcept;
    ~ModuleSigner();

    // The signed envelope of exactly `metadataText`, as the asset stores it.
    std::string Sign(std::string_view metadataText) const;

private:
    struct Key;
    explicit ModuleSigner(std::unique_ptr<Key> key);
    std::unique_ptr<Key> key_;
};

} // namespace tools
