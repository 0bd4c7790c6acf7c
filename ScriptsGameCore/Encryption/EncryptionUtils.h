#pragma once
// AES-128-CBC with PKCS7 padding over whole bundle files, the format of encrypted bundles: the
// file is the ciphertext and nothing else (no header, no stored IV, length or checksum), so its
// length is the plain length rounded up to the next multiple of 16 (16 more when it already is
// one).
//
// Key and IV are the UTF-8 bytes of the deployment settings "bundle_encryption_key" and
// "bundle_encryption_iv" (16 ASCII letters and digits each), which the client and the content
// build share; they are read once and never logged (only their byte counts are).
//
//     std::string plain = EncryptionUtils::Decrypt(std::move(fileBytes));
//
// Decrypt works in place on the buffer it is given and hands the same buffer back, so a bundle
// of any size costs no second copy. A cryptographic failure (wrong key, bad padding, a length
// that is no whole number of blocks) gives back the input unchanged, so a caller can still try
// the bytes as a plain bundle; other failures throw EncryptionError.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace GameCore {

class EncryptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class EncryptionUtils {
public:
    EncryptionUtils() = delete;

    static constexpr std::string_view kKeySetting = "bundle_encryption_key";
    static constexpr std::string_view kIvSetting = "bundle_encryption_iv";
    static constexpr std::size_t kBlockSize = 16;

    // The plain bytes; or `encryptedData` itself, unchanged, after a cryptographic error (logged).
    // Throws EncryptionError for empty data ("Encrypted data is null or empty"), fewer than 16
    // bytes, or a key or IV that is not 16 bytes long.
    static std::string Decrypt(std::string encryptedData);

    // Writes the encrypted form of `inputFile` to `outputFile` (replacing it, atomically).
    // Throws EncryptionError or a file error, logged with the file names.
    static void Encrypt(const std::filesystem::path& inputFile, const std::filesystem::path& outputFile);
    // The encrypted form of `plain` (what the content build stores for an encrypted group).
    static std::string Encrypt(std::string_view plain);

    // The key and IV as read at first use (UTF-8 bytes).
    static const std::string& _key();
    static const std::string& _iv();
};

} // namespace GameCore
