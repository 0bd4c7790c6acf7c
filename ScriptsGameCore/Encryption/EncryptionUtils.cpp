/*
 * Encrypts and decrypts whole buffers with AES-128-CBC through OpenSSL, using a key and IV read
 * from the deployment settings. The cipher runs in place on whole blocks, while this code adds,
 * checks and strips the PKCS7 padding itself. Errors come in two kinds: CryptoError stays inside,
 * where Decrypt answers it by returning the data and Encrypt converts it, while EncryptionError
 * reaches the caller. Key and IV lengths must be checked before a cipher context is made.
 */
#include "ScriptsGameCore/Encryption/EncryptionUtils.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <limits>
#include <memory>

#include "engine/core/DeploymentSettings.h"
#include "engine/core/Log.h"
#include "engine/json/FileIo.h"

namespace GameCore {

namespace {

constexpr std::string_view kTag = "[EncryptedAssetBundleProvider] ";

// A separate type lets Decrypt tell cipher failures, after which the data is still returned, from
// unusable input or keys, which end in an EncryptionError.
class CryptoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter>;

// Reports the oldest queued OpenSSL error and empties the queue, so a later failure on this thread
// does not pick up a stale reason. With nothing queued, the text is `what` alone.
std::string OpenSslReason(std::string_view what)
{
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) {
        return std::string(what);
    }
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return std::string(what) + ": " + text;
}

// OpenSSL receives the key and IV as bare pointers and reads 16 bytes from each, so a shorter
// string would be read past its end. MakeContext does not check this itself.
void RequireKeyLengths(const std::string& key, const std::string& iv)
{
    if (key.size() != EncryptionUtils::kBlockSize || iv.size() != EncryptionUtils::kBlockSize) {
        throw EncryptionError("Invalid key/IV length. Key: " + std::to_string(key.size())
            + ", IV: " + std::to_string(iv.size()) + ", both should be 16 bytes");
    }
}

// A cipher context set up for AES-128-CBC in one direction, with the padding left to us.
Context MakeContext(bool encrypt)
{
    Context context(EVP_CIPHER_CTX_new());
    if (!context) {
        throw CryptoError(OpenSslReason("cannot make a cipher context"));
    }
    const auto* key = reinterpret_cast<const unsigned char*>(EncryptionUtils::_key().data());
    const auto* iv = reinterpret_cast<const unsigned char*>(EncryptionUtils::_iv().data());
    // Padding has to be off: otherwise OpenSSL holds back the last block when decrypting, and the
    // length check in CipherInPlace would fail.
    if (EVP_CipherInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, key, iv, encrypt ? 1 : 0) != 1
        || EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1) {
        throw CryptoError(OpenSslReason("cannot set up AES-128-CBC"));
    }
    return context;
}

// Runs whole blocks through the context in place. CBC in OpenSSL takes the output at the input's
// own address; chunks keep each call's length within an int.
void CipherInPlace(EVP_CIPHER_CTX* context, std::string& data)
{
    // A chunk of 2^30 bytes fits an int and is a multiple of 16, so no block is split. The context
    // carries the CBC chaining from one call to the next; 2.5 GiB takes calls of 1, 1 and 0.5 GiB.
    constexpr std::size_t kChunk = std::size_t {1} << 30;
    auto* bytes = reinterpret_cast<unsigned char*>(data.data());
    for (std::size_t done = 0; done < data.size();) {
        const std::size_t length = std::min(kChunk, data.size() - done);
        int written = 0;
        if (EVP_CipherUpdate(context, bytes + done, &written, bytes + done, static_cast<int>(length)) != 1
            || static_cast<std::size_t>(written) != length) {
            throw CryptoError(OpenSslReason("the cipher failed"));
        }
        done += length;
    }
}

// The PKCS7 pad length of the last block, or 0 when the padding is invalid.
std::size_t PaddingLength(const std::string& plain)
{
    // The text must not be empty and must hold at least one whole block, or the start index below
    // could wrap around. Decrypt ensures this with its size checks.
    const auto pad = static_cast<unsigned char>(plain.back());
    if (pad == 0 || pad > EncryptionUtils::kBlockSize) {
        return 0;
    }
    // Each pad byte must equal the pad length: if 48 bytes end in the value 4, then bytes 44 to 47
    // must all be 4.
    for (std::size_t i = plain.size() - pad; i < plain.size(); ++i) {
        if (static_cast<unsigned char>(plain[i]) != pad) {
            return 0;
        }
    }
    return pad;
}

} // namespace

// The setting is read on first use and kept for the life of the process, so a later change to it
// is not seen. Its length is checked by RequireKeyLengths, not here.
const std::string& EncryptionUtils::_key()
{
    static const std::string key = engine::DeploymentSettings::GetOr(kKeySetting, "");
    return key;
}

const std::string& EncryptionUtils::_iv()
{
    static const std::string iv = engine::DeploymentSettings::GetOr(kIvSetting, "");
    return iv;
}

// Takes the data by value so that it can be decrypted in its own buffer. Empty input, fewer than
// 16 bytes or a wrong key or IV length throws EncryptionError; a cryptographic error is logged and
// the buffer returned for the caller to try as a plain bundle.
std::string EncryptionUtils::Decrypt(std::string encryptedData)
{
    using engine::Log;
    try {
        Log::Info(std::string(kTag) + "Decrypting data of size: " + std::to_string(encryptedData.size()));
        if (encryptedData.empty()) {
            throw EncryptionError("Encrypted data is null or empty");
        }
        if (encryptedData.size() < kBlockSize) {
            throw EncryptionError("Encrypted data too small: " + std::to_string(encryptedData.size())
                + " bytes, minimum 16 bytes required");
        }
        Log::Info(std::string(kTag) + "Key length: " + std::to_string(_key().size())
            + ", IV length: " + std::to_string(_iv().size()));
        RequireKeyLengths(_key(), _iv());
        try {
            // Tested before the cipher touches the buffer, so data of 100 bytes, 4 over a block
            // boundary, is returned as it came.
            if (encryptedData.size() % kBlockSize != 0) {
                throw CryptoError("the data length " + std::to_string(encryptedData.size())
                    + " is not a whole number of 16-byte blocks");
            }
            CipherInPlace(MakeContext(false).get(), encryptedData);
            const std::size_t pad = PaddingLength(encryptedData);
            // Decryption has overwritten the input by now, so it must be rebuilt before it can be
            // returned. That takes a second context, which starts again from the IV and runs in
            // the other direction.
            if (pad == 0) {
                // Encrypting the decrypted blocks again gives back the input, bit for bit.
                CipherInPlace(MakeContext(true).get(), encryptedData);
                throw CryptoError("bad decrypt: the padding is invalid (wrong key or damaged data)");
            }
            // With a pad of 4, 48 bytes shrink to 44; a pad of 16 removes a whole block.
            encryptedData.resize(encryptedData.size() - pad);
        } catch (const CryptoError& error) {
            Log::Error(std::string(kTag) + "Cryptographic error during decryption: " + error.what());
            Log::Warning(std::string(kTag) + "Attempting to load as unencrypted data...");
            return encryptedData;
        }
        Log::Info(std::string(kTag) + "Decryption successful. Output size: " + std::to_string(encryptedData.size()));
        return encryptedData;
    } catch (const EncryptionError& error) {
        Log::Error(std::string(kTag) + "General error during decryption: " + error.what());
        throw;
    }
}

std::string EncryptionUtils::Encrypt(std::string_view plain)
{
    RequireKeyLengths(_key(), _iv());
    // There is at least one pad byte, so Decrypt can find the length again: 20 bytes get 12 more,
    // while 32 bytes get a full extra block of 16.
    const std::size_t pad = kBlockSize - plain.size() % kBlockSize;
    std::string out;
    out.reserve(plain.size() + pad);
    out.append(plain);
    out.append(pad, static_cast<char>(pad));
    try {
        CipherInPlace(MakeContext(true).get(), out);
    } catch (const CryptoError& error) {
        // Encryption has no plain-data fallback, so the internal error becomes the type callers
        // can catch.
        throw EncryptionError(error.what());
    }
    return out;
}

void EncryptionUtils::Encrypt(const std::filesystem::path& inputFile, const std::filesystem::path& outputFile)
{
    using engine::Log;
    const std::string input = inputFile.generic_string();
    Log::Info("[Encrypt] Encrypting " + input + " to " + outputFile.generic_string());
    try {
        Log::Info("[Encrypt] Key length: " + std::to_string(_key().size()) + ", IV length: "
            + std::to_string(_iv().size()));
        // Checked before the file is read, so wrong settings fail early. The output is written
        // only after the whole encryption has succeeded, and an earlier failure leaves an existing
        // output file as it was.
        RequireKeyLengths(_key(), _iv());
        const std::string plain = engine::json::ReadFile(inputFile);
        Log::Info("[Encrypt] Input file size: " + std::to_string(plain.size()) + " bytes");
        const std::string encrypted = Encrypt(plain);
        engine::json::WriteFileAtomically(outputFile, encrypted);
        Log::Info("[Encrypt] Successfully encrypted. Output size: " + std::to_string(encrypted.size()) + " bytes");
    } catch (const std::exception& error) {
        Log::Error("[Encrypt] Failed to encrypt " + input + ": " + error.what());
        throw;
    }
}

} // namespace GameCore
