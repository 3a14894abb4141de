// A certificate of its own for the TLS server of a test, which the client is told to trust.
#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

namespace downloadtest {

// Self-signed, for the address 127.0.0.1, valid for an hour.
class TestCertificate {
public:
    TestCertificate();

    X509* certificate() const { return fCertificate.get(); }
    EVP_PKEY* key() const { return fKey.get(); }
    // Writes the certificate as a PEM file, the form a client takes its trusted ones in.
    void WritePem(const std::string& aPath) const;

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> fKey;
    std::unique_ptr<X509, decltype(&X509_free)> fCertificate;
};

}  // namespace downloadtest
