// TestAuthority: a certificate authority made at test time with OpenSSL's
// libcrypto (P-256 keys, SHA-256 signatures), valid from an hour ago for a
// day. It writes its own certificate as PEM (the file a client is told to
// trust) and issues server certificates for a chosen subjectAltName, with
// their keys, to PEM files a TLS server loads.
#pragma once

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <initializer_list>
#include <string>

class TestAuthority {
  public:
    explicit TestAuthority(const std::string& name) {
        m_key = EVP_EC_gen("P-256");
        m_cert = makeCertificate(name, m_key, nullptr, m_key,
                                 {{NID_basic_constraints, "critical,CA:TRUE"},
                                  {NID_key_usage, "critical,keyCertSign,cRLSign"},
                                  {NID_subject_key_identifier, "hash"}});
    }
    TestAuthority(const TestAuthority&) = delete;
    TestAuthority& operator=(const TestAuthority&) = delete;
    ~TestAuthority() {
        X509_free(m_cert);
        EVP_PKEY_free(m_key);
    }

    bool ok() const { return m_key && m_cert; }

    bool writeCertificate(const std::string& path) const { return writePem(path, m_cert, nullptr); }

    // A server certificate for altName ("IP:127.0.0.1", "DNS:example.test")
    // signed by this authority, and its key; false when anything fails.
    bool issue(const std::string& altName, const std::string& certPath,
               const std::string& keyPath) const {
        EVP_PKEY* key = EVP_EC_gen("P-256");
        X509* cert = key ? makeCertificate("test server", key, m_cert, m_key,
                                           {{NID_basic_constraints, "critical,CA:FALSE"},
                                            {NID_key_usage, "critical,digitalSignature"},
                                            {NID_ext_key_usage, "serverAuth"},
                                            {NID_subject_key_identifier, "hash"},
                                            {NID_authority_key_identifier, "keyid:always"},
                                            {NID_subject_alt_name, altName.c_str()}})
                         : nullptr;
        bool ok = cert && writePem(certPath, cert, nullptr) && writePem(keyPath, nullptr, key);
        X509_free(cert);
        EVP_PKEY_free(key);
        return ok;
    }

  private:
    struct Extension {
        int nid;
        const char* value;
    };

    // A certificate for key, issued by issuer (self-signed when null), signed with signer.
    static X509* makeCertificate(const std::string& commonName, EVP_PKEY* key, X509* issuer,
                                 EVP_PKEY* signer, std::initializer_list<Extension> extensions) {
        if (!key || !signer) return nullptr;
        X509* cert = X509_new();
        bool ok = cert && X509_set_version(cert, 2);
        unsigned char serial[8];
        ok = ok && RAND_bytes(serial, sizeof serial) == 1;
        serial[0] &= 0x7F;
        BIGNUM* number = ok ? BN_bin2bn(serial, sizeof serial, nullptr) : nullptr;
        ok = ok && number && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert));
        BN_free(number);
        ok = ok && X509_gmtime_adj(X509_getm_notBefore(cert), -3600) &&
             X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
        X509_NAME* subject = X509_get_subject_name(cert);
        ok = ok && X509_NAME_add_entry_by_txt(
                       subject, "CN", MBSTRING_UTF8,
                       reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
        ok = ok && X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : subject);
        ok = ok && X509_set_pubkey(cert, key);
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, issuer ? issuer : cert, cert, nullptr, nullptr, 0);
        for (const Extension& e : extensions) {
            if (!ok) break;
            X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &context, e.nid, e.value);
            ok = ext && X509_add_ext(cert, ext, -1);
            X509_EXTENSION_free(ext);
        }
        ok = ok && X509_sign(cert, signer, EVP_sha256()) > 0;
        if (!ok) {
            X509_free(cert);
            return nullptr;
        }
        return cert;
    }

    static bool writePem(const std::string& path, X509* cert, EVP_PKEY* key) {
        FILE* f = std::fopen(path.c_str(), "w");
        if (!f) return false;
        bool ok = cert ? PEM_write_X509(f, cert) == 1
                       : PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
        return std::fclose(f) == 0 && ok;
    }

    EVP_PKEY* m_key = nullptr;
    X509* m_cert = nullptr;
};
