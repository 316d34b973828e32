#pragma once
// Throw-away certificates for loopback TLS servers in tests: the server kit's
// authority and server certificate for "localhost", 127.0.0.1 and ::1, made
// fresh at test time in a temporary folder.
#include "tests/support/temp_dir.hpp"
#include "tools/server_kit/certificates.hpp"

namespace test_support {

using TlsFiles = server_kit::CertificateFiles;
using server_kit::kLoopbackNames;

// A set of test certificates in its own temporary folder, removed with it.
class TestCertificates {
public:
    explicit TestCertificates(const char* alt_names = kLoopbackNames)
        : files_(server_kit::write_certificates(dir_.path(), {.alt_names = alt_names})) {}
    const TlsFiles& files() const { return files_; }

private:
    TempDir dir_;
    TlsFiles files_;
};

}  // namespace test_support
