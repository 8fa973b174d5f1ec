/*
 * Makes a self-signed authority certificate and a server certificate signed with the authority's
 * key, then writes both and the server's key as PEM files. The authority is made first, because
 * the server certificate takes its issuer name and its signature from it. The authority's own key
 * is not written.
 */
#include "tests/support/testCertificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>

namespace {

EVP_PKEY* newKey() { return EVP_EC_gen("P-256"); }

// X509_add_ext stores a copy, so the extension made here must still be freed; -1 appends it after
// those already present.
void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* e = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (e) {
        X509_add_ext(cert, e, -1);
        X509_EXTENSION_free(e);
    }
}

X509* newCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, long serial) {
    X509* cert = X509_new();
    // The field counts from zero: 2 means version 3, which extensions need.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600L * 24 * 30);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    // Copies the subject name as it stands, so the name entry must be added before this.
    X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);
    if (!issuer) {
        addExtension(cert, cert, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert, cert, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExtension(cert, issuer, NID_basic_constraints, "CA:FALSE");
        // Clients that connect by address match it against this entry, not against the common
        // name.
        addExtension(cert, issuer, NID_subject_alt_name, "IP:127.0.0.1");
    }
    // The signature covers the fields and extensions set above, so signing comes last.
    X509_sign(cert, issuerKey ? issuerKey : key, EVP_sha256());
    return cert;
}

bool writePem(const std::string& path, X509* cert, EVP_PKEY* key) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    bool good = cert ? PEM_write_X509(f, cert) == 1 : PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    // Buffered bytes may fail to be written only at fclose, so its result counts too.
    return std::fclose(f) == 0 && good;
}

}  // namespace

bool writeTestCertificates(const std::string& folder) {
    EVP_PKEY* caKey = newKey();
    EVP_PKEY* serverKey = newKey();
    X509* ca = newCertificate(caKey, "Corvane test authority", nullptr, nullptr, 1);
    X509* server = newCertificate(serverKey, "127.0.0.1", ca, caKey, 2);
    bool good = writePem(folder + "/ca.pem", ca, nullptr) && writePem(folder + "/server.pem", server, nullptr) &&
                writePem(folder + "/server-key.pem", nullptr, serverKey);
    X509_free(server);
    X509_free(ca);
    EVP_PKEY_free(serverKey);
    EVP_PKEY_free(caKey);
    return good;
}
