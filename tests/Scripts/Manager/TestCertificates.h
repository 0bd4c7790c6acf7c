/*
 * Makes a self-signed authority in a folder and issues server certificates under it through the
 * OpenSSL API. The constructor creates the authority's key and certificate first, because each
 * later Issue call signs with them. Both kinds of certificate go through one builder, which treats
 * a null issuer as "sign with your own key". The authority's key stays in memory, while its
 * certificate and the issued pairs are written as PEM files for other processes to read. Key
 * creation, extension building, signing and writing throw std::runtime_error when they fail.
 */
#pragma once
// A certificate authority made for one test run, and server certificates it signs, written as PEM
// files: the integration suite trusts the CA and serves with a certificate for 127.0.0.1, or for
// another name to see it refused. Made with OpenSSL (P-256 keys, one day of validity).
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace gctest {

class TestCertificates {
public:
    // Holds paths only; the files stay on disk after this object is gone, and nothing here deletes
    // them.
    struct Files {
        std::filesystem::path certificate;
        std::filesystem::path key;
    };

    explicit TestCertificates(std::filesystem::path folder) : _folder(std::move(folder))
    {
        std::filesystem::create_directories(_folder);
        _caKey = NewKey();
        // Null issuer and issuer key make this certificate self-signed, with its own name as the
        // issuer.
        _ca = NewCertificate(*_caKey, "Test CA", nullptr, nullptr, true, {});
        WritePem(_folder / "ca.pem", *_ca);
    }

    const std::filesystem::path CaFile() const { return _folder / "ca.pem"; }

    // A server certificate for `subjectAltName` (e.g. "IP:127.0.0.1" or "DNS:other.test").
    Files Issue(const std::string& name, const std::string& subjectAltName)
    {
        auto key = NewKey();
        auto certificate = NewCertificate(*key, name, _ca.get(), _caKey.get(), false, subjectAltName);
        // Issue("server", ...) gives server.pem and server.key. A repeated name overwrites the
        // earlier pair, and the name "ca" would replace the authority's own ca.pem.
        Files files {_folder / (name + ".pem"), _folder / (name + ".key")};
        WritePem(files.certificate, *certificate);
        std::unique_ptr<FILE, decltype(&std::fclose)> out(std::fopen(files.key.c_str(), "wb"), &std::fclose);
        // The null cipher writes the key unencrypted, so a server can load it without a
        // passphrase.
        if (!out || PEM_write_PrivateKey(out.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
            throw std::runtime_error("cannot write " + files.key.string());
        }
        // The stream closes as the function returns, so the key is flushed before the caller can
        // hand its path to a server.
        return files;
    }

private:
    using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
    using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;

    static Key NewKey()
    {
        Key key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
        if (!key) {
            throw std::runtime_error("cannot make a test key");
        }
        return key;
    }

    // Needs the public key already set on the certificate, since the "hash" value is computed from
    // it. Without an issuer the certificate stands in as its own.
    static void AddExtension(X509* certificate, X509* issuer, int id, const std::string& value)
    {
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, issuer ? issuer : certificate, certificate, nullptr, nullptr, 0);
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, id, value.c_str());
        if (!extension) {
            throw std::runtime_error("cannot make the certificate extension " + value);
        }
        // X509_add_ext stores a copy, so the extension made here still has to be freed; -1 appends
        // it at the end.
        X509_add_ext(certificate, extension, -1);
        X509_EXTENSION_free(extension);
    }

    static Certificate NewCertificate(EVP_PKEY& key, const std::string& commonName, X509* issuer, EVP_PKEY* issuerKey,
        bool authority, const std::string& subjectAltName)
    {
        Certificate certificate(X509_new(), &X509_free);
        // The counter is shared by all instances in the process and raised before use: the first
        // certificate gets 2, the next 3. An issuer must not repeat a serial number.
        static long serial = 1;
        // The field counts from zero, so 2 means X.509 version 3, which extensions require.
        X509_set_version(certificate.get(), 2);
        ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), ++serial);
        // Starting an hour back keeps the certificate valid for a clock that runs a little behind.
        X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
        X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 24 * 3600);
        X509_set_pubkey(certificate.get(), &key);
        X509_NAME* name = X509_get_subject_name(certificate.get());
        X509_NAME_add_entry_by_txt(
            name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
        // This must equal the issuer's subject name, or a client cannot build the chain to the
        // authority.
        X509_set_issuer_name(certificate.get(), issuer ? X509_get_subject_name(issuer) : name);
        if (authority) {
            AddExtension(certificate.get(), issuer, NID_basic_constraints, "critical,CA:TRUE");
            AddExtension(certificate.get(), issuer, NID_key_usage, "critical,keyCertSign,cRLSign");
            AddExtension(certificate.get(), issuer, NID_subject_key_identifier, "hash");
        } else {
            AddExtension(certificate.get(), issuer, NID_basic_constraints, "CA:FALSE");
            AddExtension(certificate.get(), issuer, NID_ext_key_usage, "serverAuth");
            // The alternative name is read only in this branch, so the authority can pass an empty
            // one.
            AddExtension(certificate.get(), issuer, NID_subject_alt_name, subjectAltName);
        }
        // Signing comes last because the signature covers all the fields and extensions above; a
        // later change would invalidate it. X509_sign returns the signature size, and 0 on
        // failure.
        if (X509_sign(certificate.get(), issuerKey ? issuerKey : &key, EVP_sha256()) == 0) {
            throw std::runtime_error("cannot sign the test certificate " + commonName);
        }
        return certificate;
    }

    static void WritePem(const std::filesystem::path& path, X509& certificate)
    {
        std::unique_ptr<FILE, decltype(&std::fclose)> out(std::fopen(path.c_str(), "wb"), &std::fclose);
        if (!out || PEM_write_X509(out.get(), &certificate) != 1) {
            throw std::runtime_error("cannot write " + path.string());
        }
    }

    std::filesystem::path _folder;
    // The deleter is a function pointer and has to be given even for an empty pointer. Both
    // members are filled in the constructor body.
    Key _caKey {nullptr, &EVP_PKEY_free};
    Certificate _ca {nullptr, &X509_free};
};

} // namespace gctest
