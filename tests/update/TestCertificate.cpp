#include "TestCertificate.h"

#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace downloadtest {
namespace {

void Check(bool aDone, const char* aStep) {
    if (!aDone) throw std::runtime_error(std::string("test certificate: ") + aStep);
}

void AddExtension(X509* aCertificate, int aNid, const char* aValue) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Issuer and subject are both this certificate, as it signs itself.
    X509V3_set_ctx(&context, aCertificate, aCertificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension =
        X509V3_EXT_conf_nid(nullptr, &context, aNid, const_cast<char*>(aValue));
    Check(extension != nullptr, aValue);
    const bool added = X509_add_ext(aCertificate, extension, -1) == 1;
    // The extension is freed before the result is checked, so it is released whether or not the
    // add succeeded.
    X509_EXTENSION_free(extension);
    Check(added, aValue);
}

}  // namespace

TestCertificate::TestCertificate()
    : fKey(EVP_EC_gen("P-256"), &EVP_PKEY_free), fCertificate(X509_new(), &X509_free) {
    Check(fKey && fCertificate, "key");
    X509* certificate = fCertificate.get();
    Check(X509_set_version(certificate, X509_VERSION_3) == 1, "version");
    Check(ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1) == 1, "serial");
    // Valid from a minute in the past to an hour ahead.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -60);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 3600);
    Check(X509_set_pubkey(certificate, fKey.get()) == 1, "public key");
    X509_NAME* name = X509_get_subject_name(certificate);
    const auto* commonName = reinterpret_cast<const unsigned char*>("127.0.0.1");
    Check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, commonName, -1, -1, 0) == 1, "name");
    Check(X509_set_issuer_name(certificate, name) == 1, "issuer");
    AddExtension(certificate, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(certificate, NID_subject_alt_name, "IP:127.0.0.1");
    Check(X509_sign(certificate, fKey.get(), EVP_sha256()) > 0, "signature");
}

void TestCertificate::WritePem(const std::string& aPath) const {
    BIO* file = BIO_new_file(aPath.c_str(), "w");
    Check(file != nullptr, "pem file");
    // The file is closed before a failed write throws, so the BIO is not leaked.
    const bool written = PEM_write_bio_X509(file, fCertificate.get()) == 1;
    BIO_free(file);
    Check(written, "pem file");
}

}  // namespace downloadtest
