/*
 * Computes SHA-256 digests with OpenSSL's EVP functions and compares them as hex text. sha256
 * hashes a block of memory in one call and fileSha256 reads a file piece by piece; both write
 * lower-case digits through toHex, while isSha256Text and sameSha256 take either case.
 */
#include "app/updates/vxUpdatePackageCheck.h"

#include <openssl/evp.h>

#include <cctype>
#include <cstdio>
#include <memory>

namespace {

std::string toHex(const unsigned char* digest, unsigned length) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

// Frees the context on each way out of fileSha256; EVP_MD_CTX_free accepts null, so a failed
// allocation needs no test here.
struct digestContext {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    ~digestContext() { EVP_MD_CTX_free(context); }
};

}  // namespace

bool vxUpdatePackageCheck::isSha256Text(const std::string& text) {
    if (text.size() != 64) return false;
    for (unsigned char c : text)
        if (!std::isxdigit(c)) return false;
    return true;
}

bool vxUpdatePackageCheck::sameSha256(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

std::string vxUpdatePackageCheck::sha256(const void* bytes, size_t count) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    EVP_Digest(bytes, count, digest, &length, EVP_sha256(), nullptr);
    return toHex(digest, length);
}

bool vxUpdatePackageCheck::fileSha256(const std::string& path, std::string& hex) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    digestContext d;
    bool good = d.context && EVP_DigestInit_ex(d.context, EVP_sha256(), nullptr) == 1;
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[1 << 16]);
    size_t n;
    while (good && (n = std::fread(buffer.get(), 1, 1 << 16, f)) > 0) good = EVP_DigestUpdate(d.context, buffer.get(), n) == 1;
    // fread returns 0 at the end of the file and on an error alike. Without this test a partly
    // read file would yield the digest of its first part.
    good = good && !std::ferror(f);
    std::fclose(f);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    if (!good || EVP_DigestFinal_ex(d.context, digest, &length) != 1) return false;
    // hex is written only on success; on failure the caller's text stays unchanged.
    hex = toHex(digest, length);
    return true;
}
