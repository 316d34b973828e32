/*
 * Creates a throwaway certificate authority and a localhost server certificate signed by it, and
 * writes both certificates and the server's key as PEM files. Each certificate takes the same
 * path: new key, filled-in certificate, extensions, then signature, which has to come last because
 * it covers everything before it. The authority is finished first, since the server certificate
 * copies its name and key identifier. The authority's key is never written, so nothing more can be
 * signed with it once the call returns. Failed checks end in an exception.
 */
#include "tools/server_kit/certificates.hpp"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace server_kit {

namespace {

// Turns an OpenSSL free function into a stateless unique_ptr deleter. Free has to return void,
// which is why Bio uses BIO_free_all and not BIO_free, which returns int.
template <class T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using Ext = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION, X509_EXTENSION_free>>;
using Bio = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

// Takes the oldest entry off OpenSSL's error queue for the message; with an empty queue, code is 0
// and only what is reported.
[[noreturn]] void fail(const std::string& what) {
    unsigned long code = ERR_get_error();
    char text[256] = {};
    if (code) ERR_error_string_n(code, text, sizeof text);
    throw std::runtime_error("certificates: " + what + (code ? std::string(": ") + text : std::string()));
}

Key new_key() {
    Key key(EVP_EC_gen("P-256"));
    if (!key) fail("key generation");
    return key;
}

void set_name(X509_NAME* name, const char* common_name) {
    if (!X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name), -1,
                                    -1, 0))
        fail("subject name");
}

// The context lets value refer to the certificates: "hash" is computed from the subject's public
// key, and "keyid:always" reads the issuer's key identifier, so both have to be there already.
// X509_add_ext stores a copy, so ext still frees its own.
void add_extension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    Ext ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value));
    if (!ext || !X509_add_ext(cert, ext.get(), -1)) fail(std::string("extension ") + OBJ_nid2sn(nid));
}

// A certificate for `key` named `common_name`, valid from a minute ago for
// `valid_seconds`; the issuer fields are filled in by sign().
Cert new_cert(EVP_PKEY* key, const char* common_name, long serial, long valid_seconds) {
    Cert cert(X509_new());
    if (!cert) fail("certificate allocation");
    // Versions count from zero, so 2 means X.509 v3, which extensions require.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), valid_seconds);
    set_name(X509_get_subject_name(cert.get()), common_name);
    if (!X509_set_pubkey(cert.get(), key)) fail("public key");
    return cert;
}

// Passing the same certificate as cert and issuer, as is done for the authority, makes it
// self-signed.
void sign(X509* cert, X509* issuer, EVP_PKEY* issuer_key) {
    if (!X509_set_issuer_name(cert, X509_get_subject_name(issuer))) fail("issuer name");
    if (!X509_sign(cert, issuer_key, EVP_sha256())) fail("signing");
}

void write_pem(const std::filesystem::path& path, auto write) {
    Bio bio(BIO_new_file(path.c_str(), "w"));
    if (!bio || !write(bio.get())) fail("writing " + path.string());
}

}  // namespace

CertificateFiles write_certificates(const std::filesystem::path& folder, const CertificateOptions& options) {
    Key ca_key = new_key();
    Cert ca = new_cert(ca_key.get(), options.authority_name, 1, options.valid_seconds);
    add_extension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE");
    add_extension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    add_extension(ca.get(), ca.get(), NID_subject_key_identifier, "hash");
    sign(ca.get(), ca.get(), ca_key.get());

    Key server_key = new_key();
    Cert server = new_cert(server_key.get(), "localhost", 2, options.valid_seconds);
    add_extension(server.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE");
    add_extension(server.get(), ca.get(), NID_key_usage, "critical,digitalSignature");
    add_extension(server.get(), ca.get(), NID_ext_key_usage, "serverAuth");
    // Clients match the host name against these entries, so the names they connect to have to be
    // listed here, in OpenSSL's form such as "DNS:localhost".
    add_extension(server.get(), ca.get(), NID_subject_alt_name, options.alt_names);
    add_extension(server.get(), ca.get(), NID_authority_key_identifier, "keyid:always");
    sign(server.get(), ca.get(), ca_key.get());

    CertificateFiles files{folder / "ca.pem", folder / "server.pem", folder / "server.key"};
    write_pem(files.ca_cert, [&](BIO* b) { return PEM_write_bio_X509(b, ca.get()); });
    write_pem(files.server_cert, [&](BIO* b) { return PEM_write_bio_X509(b, server.get()); });
    // The key file is made empty and owner-only before the key is written.
    {
        std::error_code ignored;
        std::filesystem::remove(files.server_key, ignored);
        Bio touch(BIO_new_file(files.server_key.c_str(), "w"));
        if (!touch) fail("writing " + files.server_key.string());
    }
    // Throws if the mode can't be set, so the key is not written in that case. Reopening with "w"
    // below empties the file but keeps this mode.
    std::filesystem::permissions(files.server_key, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    write_pem(files.server_key, [&](BIO* b) {
        // No cipher or passphrase is given, so the key is stored unencrypted and the file mode is
        // what limits who can read it.
        return PEM_write_bio_PrivateKey(b, server_key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
    return files;
}

}  // namespace server_kit
