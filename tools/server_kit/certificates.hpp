#pragma once
// Throw-away certificates for servers on this machine: a self-signed
// certificate authority and a server certificate it signed, made fresh when a
// server starts and written as PEM files. Clients trust the authority's file;
// nothing is added to the machine's trust store.
#include <filesystem>

namespace server_kit {

struct CertificateFiles {
    std::filesystem::path ca_cert;      // the authority's certificate: what a client trusts
    std::filesystem::path server_cert;  // the server certificate (leaf only)
    std::filesystem::path server_key;   // the server's private key
};

// The hosts a loopback server answers as, in subject-alternative-name syntax.
inline constexpr const char* kLoopbackNames = "DNS:localhost,IP:127.0.0.1,IP:::1";

struct CertificateOptions {
    // Subject alternative names of the server certificate.
    const char* alt_names = kLoopbackNames;
    // Common name of the authority.
    const char* authority_name = "Velmoran test CA";
    // How long both stay valid, counted from a minute ago.
    long valid_seconds = 24L * 3600;
};

// Makes a new authority and server certificate and writes them into `folder`
// as ca.pem, server.pem and server.key (the key readable by the owner only).
// Throws std::runtime_error on failure.
CertificateFiles write_certificates(const std::filesystem::path& folder, const CertificateOptions& options = {});

}  // namespace server_kit
