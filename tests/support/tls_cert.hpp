#pragma once
// Throw-away certificates for loopback TLS servers in tests: a self-signed CA
// and a server certificate it signed for "localhost", 127.0.0.1 and ::1, made
// fresh at test time and written as PEM files.
#include "tests/support/temp_dir.hpp"

#include <filesystem>

namespace test_support {

struct TlsFiles {
    std::filesystem::path ca_cert;      // the CA certificate: what a client trusts
    std::filesystem::path server_cert;  // the server certificate (leaf only)
    std::filesystem::path server_key;   // the server's private key
};

inline constexpr const char* kLoopbackNames = "DNS:localhost,IP:127.0.0.1,IP:::1";

// Makes a new CA and server certificate and writes them into `folder` as
// ca.pem, server.pem and server.key. The server certificate names the hosts of
// `alt_names` (subject-alternative-name syntax). Throws std::runtime_error on
// failure.
TlsFiles write_test_certificates(const std::filesystem::path& folder, const char* alt_names = kLoopbackNames);

// A set of test certificates in its own temporary folder, removed with it.
class TestCertificates {
public:
    explicit TestCertificates(const char* alt_names = kLoopbackNames)
        : files_(write_test_certificates(dir_.path(), alt_names)) {}
    const TlsFiles& files() const { return files_; }

private:
    TempDir dir_;
    TlsFiles files_;
};

}  // namespace test_support
