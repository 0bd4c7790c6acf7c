#pragma once
// AES-128-CBC with OpenSSL's own PKCS7 padding, as any standard tool would write it: the tests'
// reference for the stored format, and the way to make data under a key the client does not hold.
#include <openssl/evp.h>

#include <string>
#include <string_view>

namespace gctest {

inline std::string ReferenceEncrypt(std::string_view plain, std::string_view key, std::string_view iv)
{
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    std::string out(plain.size() + 16, '\0');
    int length = 0;
    int tail = 0;
    EVP_EncryptInit_ex(context, EVP_aes_128_cbc(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
        reinterpret_cast<const unsigned char*>(iv.data()));
    EVP_EncryptUpdate(context, reinterpret_cast<unsigned char*>(out.data()), &length,
        reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(plain.size()));
    EVP_EncryptFinal_ex(context, reinterpret_cast<unsigned char*>(out.data()) + length, &tail);
    EVP_CIPHER_CTX_free(context);
    out.resize(static_cast<std::size_t>(length + tail));
    return out;
}

} // namespace gctest
