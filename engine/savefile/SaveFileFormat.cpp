/*
 * Turns JSON text into the bytes of a save file and back, with each stage switched on by the
 * settings. Encode hands its buffer to Compress and then Encrypt; Decode calls Decrypt and then
 * Decompress, so the last stage applied is the first undone. The helpers work on whole buffers in
 * memory, keep no state between calls and report failure by throwing SaveFileError with the file's
 * name. Cipher contexts and zlib streams sit in owning objects, so a throw midway releases them
 * too.
 */
#include "engine/savefile/SaveFileFormat.h"

#include <array>
#include <climits>
#include <memory>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <zlib.h>

#include "engine/savefile/SaveFileError.h"

namespace engine::savefile {
namespace {

constexpr std::size_t kBlockSize = 16;
constexpr int kGzipWindowBits = 15 + 16; // 32 KiB window, gzip wrapper instead of zlib's

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The derived key is wiped as soon as the cipher no longer needs it.
class DerivedKey {
public:
    // `salt` must point to at least kIvSize readable bytes. Encrypt and Decrypt both pass the IV,
    // so the reader can derive the writer's key from the password and the file alone.
    DerivedKey(std::string_view password, const unsigned char* salt, const std::filesystem::path& file)
    {
        if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt,
                static_cast<int>(SaveFileFormat::kIvSize), SaveFileFormat::kKeyDerivationIterations, EVP_sha1(),
                static_cast<int>(_bytes.size()), _bytes.data())
            != 1) {
            throw SaveFileError(file, "cannot derive the encryption key");
        }
    }
    // Not copyable, so no second copy of the key can miss the wipe in the destructor.
    DerivedKey(const DerivedKey&) = delete;
    DerivedKey& operator=(const DerivedKey&) = delete;
    // A plain memset on memory about to die may be optimised away; OPENSSL_cleanse is not.
    ~DerivedKey() { OPENSSL_cleanse(_bytes.data(), _bytes.size()); }

    const unsigned char* Data() const { return _bytes.data(); }

private:
    std::array<unsigned char, 16> _bytes {};
};

const unsigned char* Bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

unsigned char* Bytes(std::string& text) { return reinterpret_cast<unsigned char*>(text.data()); }

CipherContext NewCipher(const std::filesystem::path& file)
{
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!context) {
        throw SaveFileError(file, "cannot create a cipher context");
    }
    return context;
}

std::string Encrypt(std::string_view plain, std::string_view password, const std::filesystem::path& file)
{
    // OpenSSL takes lengths as int and padding can add a whole block, so the limit leaves room for
    // that block.
    if (plain.size() > static_cast<std::size_t>(INT_MAX) - kBlockSize) {
        throw SaveFileError(file, "content too large to encrypt");
    }
    // Sized for the worst case and trimmed at the end. For 20 bytes of content the buffer is 16 +
    // 20 + 16 = 52 bytes; the update writes 16, the final call pads the other 4 to 16, and the
    // result is 48 bytes.
    std::string out(SaveFileFormat::kIvSize + plain.size() + kBlockSize, '\0');
    // The IV and the ciphertext are written straight into `out`, so it must not be resized until
    // the cipher has finished.
    unsigned char* iv = Bytes(out);
    if (RAND_bytes(iv, static_cast<int>(SaveFileFormat::kIvSize)) != 1) {
        throw SaveFileError(file, "cannot make a random initialization vector");
    }
    const DerivedKey key(password, iv, file);
    CipherContext context = NewCipher(file);
    unsigned char* cipher = iv + SaveFileFormat::kIvSize;
    int written = 0;
    int finalWritten = 0;
    if (EVP_EncryptInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, key.Data(), iv) != 1
        || EVP_EncryptUpdate(context.get(), cipher, &written, Bytes(plain), static_cast<int>(plain.size())) != 1
        || EVP_EncryptFinal_ex(context.get(), cipher + written, &finalWritten) != 1) {
        throw SaveFileError(file, "cannot encrypt");
    }
    out.resize(SaveFileFormat::kIvSize + static_cast<std::size_t>(written + finalWritten));
    return out;
}

std::string Decrypt(std::string_view data, std::string_view password, const std::filesystem::path& file)
{
    // The smallest valid input is 32 bytes: the IV plus one block, since even empty content is
    // padded to a full block.
    if (data.size() < SaveFileFormat::kIvSize + kBlockSize) {
        throw SaveFileError(file,
            "cannot decrypt: " + std::to_string(data.size())
                + " bytes is too short for encrypted content (damaged file, or "
                  "written without encryption)");
    }
    const std::string_view cipher = data.substr(SaveFileFormat::kIvSize);
    if (cipher.size() % kBlockSize != 0 || cipher.size() > static_cast<std::size_t>(INT_MAX)) {
        throw SaveFileError(file,
            "cannot decrypt: the cipher data is not a whole number of 16-byte "
            "blocks (damaged file, or written without encryption)");
    }
    const unsigned char* iv = Bytes(data);
    const DerivedKey key(password, iv, file);
    CipherContext context = NewCipher(file);
    // Removing the padding only shrinks the data, so the ciphertext length is enough room. With 32
    // cipher bytes that hold 20 bytes of content, the update yields 16 and the final call 4.
    std::string plain(cipher.size(), '\0');
    int written = 0;
    int finalWritten = 0;
    if (EVP_DecryptInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, key.Data(), iv) != 1
        || EVP_DecryptUpdate(context.get(), Bytes(plain), &written, Bytes(cipher), static_cast<int>(cipher.size())) != 1
        || EVP_DecryptFinal_ex(context.get(), Bytes(plain) + written, &finalWritten) != 1) {
        // A failed padding check can leave decrypted bytes in the buffer, so they are wiped before
        // the throw.
        OPENSSL_cleanse(plain.data(), plain.size());
        throw SaveFileError(file, "cannot decrypt (wrong password, or damaged file)");
    }
    plain.resize(static_cast<std::size_t>(written + finalWritten));
    return plain;
}

std::string Compress(std::string_view plain, const std::filesystem::path& file)
{
    z_stream stream {};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw SaveFileError(file, "cannot start the compression");
    }
    // Created only after deflateInit2 succeeded, because deflateEnd needs an initialised stream.
    const std::unique_ptr<z_stream, decltype(&deflateEnd)> guard(&stream, &deflateEnd);
    if (plain.size() > UINT_MAX) {
        throw SaveFileError(file, "content too large to compress");
    }
    // deflateBound gives an upper limit for compressing everything in one call, so no output loop
    // is needed and any result but Z_STREAM_END is a failure. It is asked after the initialisation
    // so that it counts the gzip wrapper.
    std::string out(deflateBound(&stream, static_cast<uLong>(plain.size())), '\0');
    stream.next_in = const_cast<Bytef*>(Bytes(plain));
    stream.avail_in = static_cast<uInt>(plain.size());
    stream.next_out = Bytes(out);
    stream.avail_out = static_cast<uInt>(out.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END) {
        throw SaveFileError(file, "cannot compress");
    }
    out.resize(stream.total_out);
    return out;
}

std::string Decompress(std::string_view packed, const std::filesystem::path& file)
{
    z_stream stream {};
    if (inflateInit2(&stream, kGzipWindowBits) != Z_OK) {
        throw SaveFileError(file, "cannot start the decompression");
    }
    const std::unique_ptr<z_stream, decltype(&inflateEnd)> guard(&stream, &inflateEnd);
    if (packed.size() > UINT_MAX) {
        throw SaveFileError(file, "cannot decompress: file too large");
    }
    stream.next_in = const_cast<Bytef*>(Bytes(packed));
    stream.avail_in = static_cast<uInt>(packed.size());
    std::string out;
    std::array<unsigned char, 64 * 1024> chunk {};
    // The unpacked size is not known beforehand, so output is collected in 64 KiB chunks until the
    // stream reports its end.
    for (;;) {
        stream.next_out = chunk.data();
        stream.avail_out = static_cast<uInt>(chunk.size());
        const int result = inflate(&stream, Z_NO_FLUSH);
        const std::size_t produced = chunk.size() - stream.avail_out;
        // Checked before the append, so `out` never grows past the limit: exactly 64 MiB passes,
        // one byte more raises.
        if (out.size() + produced > SaveFileFormat::kMaxDecompressedSize) {
            throw SaveFileError(file,
                "cannot decompress: the content is larger than "
                    + std::to_string(SaveFileFormat::kMaxDecompressedSize >> 20) + " MiB");
        }
        out.append(reinterpret_cast<const char*>(chunk.data()), produced);
        if (result == Z_STREAM_END) {
            break;
        }
        if (result == Z_OK) {
            continue;
        }
        // With output room always given, a stall means the input ended before the stream did.
        if (result == Z_BUF_ERROR) {
            throw SaveFileError(file, "cannot decompress: the gzip data is truncated");
        }
        // zlib may leave msg null, in which case the numeric code is the only detail to report.
        std::string reason = stream.msg != nullptr ? stream.msg : "error " + std::to_string(result);
        throw SaveFileError(file, "cannot decompress: damaged gzip data (" + reason + ")");
    }
    // inflate stops at the end of the first gzip member, so anything appended to it, even a second
    // member, is refused rather than silently dropped.
    if (stream.avail_in != 0) {
        throw SaveFileError(file, "cannot decompress: unexpected bytes after the gzip data");
    }
    return out;
}

} // namespace

std::string SaveFileFormat::Encode(
    std::string_view jsonText, const Settings& settings, const std::filesystem::path& file)
{
    // Compression has to come first, as ciphertext looks random and would hardly shrink. With both
    // stages off the text passes through unchanged.
    std::string bytes(jsonText);
    if (settings.compressionType == CompressionType::Gzip) {
        bytes = Compress(bytes, file);
    }
    if (settings.encryptionType == EncryptionType::Aes) {
        bytes = Encrypt(bytes, settings.encryptionPassword, file);
    }
    return bytes;
}

// The result is not checked to be JSON here; with both stages off, any bytes are returned as they
// are.
std::string SaveFileFormat::Decode(std::string_view bytes, const Settings& settings, const std::filesystem::path& file)
{
    std::string data(bytes);
    if (settings.encryptionType == EncryptionType::Aes) {
        data = Decrypt(data, settings.encryptionPassword, file);
    }
    if (settings.compressionType == CompressionType::Gzip) {
        data = Decompress(data, file);
    }
    return data;
}

} // namespace engine::savefile
