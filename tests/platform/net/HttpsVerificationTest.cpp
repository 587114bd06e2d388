/*
 * Proves that the HTTP client refuses a TLS server it cannot verify. A helper writes a self-signed
 * certificate and key, a local HTTPS server uses them on its own thread, and the test sends a
 * request and steps frames until it ends. The request must fail as a transport error, with neither
 * the handler run nor its page received.
 */
#include <gmock/gmock.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "tests/support/FrameDriver.h"

namespace {

namespace fs = std::filesystem;
using platform::net::HttpRequest;
using platform::net::HttpResult;

// Writes a fresh self-signed certificate for 127.0.0.1 and its key as PEM files.
bool WriteSelfSigned(const fs::path& certPath, const fs::path& keyPath) {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), &X509_free);
    if (!key || !cert) return false;
    // Version numbers in X.509 count from zero, so 2 means version 3.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    // Valid from an hour ago to an hour ahead, so an expired or not yet valid date cannot be the
    // reason for the refusal.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    // Issuer equal to subject is what makes the certificate self-signed. It has to be set before
    // signing, because the signature covers all fields filled in above.
    X509_set_issuer_name(cert.get(), name);
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) return false;
    std::unique_ptr<FILE, decltype(&std::fclose)> certFile(std::fopen(certPath.c_str(), "wb"), &std::fclose);
    std::unique_ptr<FILE, decltype(&std::fclose)> keyFile(std::fopen(keyPath.c_str(), "wb"), &std::fclose);
    if (!certFile || !keyFile) return false;
    // No cipher is passed, so the key is written unencrypted and the server can load it without a
    // password. Both files are closed on return, before the server reads them.
    return PEM_write_X509(certFile.get(), cert.get()) == 1 &&
           PEM_write_PrivateKey(keyFile.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
}

class HttpsVerificationTest : public testsupport::FrameTest {};

// Verification stays on: a server whose certificate no trusted authority signed is refused.
TEST_F(HttpsVerificationTest, AnUntrustedCertificateIsATransportError) {
    const fs::path dir = DataDir();
    ASSERT_TRUE(WriteSelfSigned(dir / "cert.pem", dir / "key.pem"));
    {
        httplib::SSLServer server((dir / "cert.pem").c_str(), (dir / "key.pem").c_str());
        ASSERT_TRUE(server.is_valid());
        bool served = false;
        server.Get("/", [&](const httplib::Request&, httplib::Response& res) {
            served = true;
            res.set_content("secret page", "text/plain");
        });
        // Binding to a free port before the thread starts gives the test the number for its URL
        // and avoids clashes with other programs.
        const int port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        // Listening blocks, hence the thread. From here on only EXPECT is used: a fatal assertion
        // would return early and destroy a joinable thread, which terminates the program.
        std::thread thread([&] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::yield();

        platform::net::HttpClient::Get().SetPollWait(std::chrono::milliseconds(5));
        auto request = HttpRequest::Get("https://127.0.0.1:" + std::to_string(port) + "/");
        request->Send();
        for (int i = 0; i < 3000 && !request->IsDone(); ++i) Frames(1);
        EXPECT_EQ(request->Result(), HttpResult::TransportError);
        EXPECT_THAT(request->Error(),
                    testing::AnyOf(testing::HasSubstr("certificate"), testing::HasSubstr("SSL")));
        EXPECT_NE(request->Body(), "secret page");
        // The handshake must fail before any request is handed to the handler.
        EXPECT_FALSE(served);

        platform::engine::FrameLoop::Get().Reset();  // closes the client's connections first
        // Stopping makes the listen call return; without it the join would wait forever.
        server.stop();
        thread.join();
    }
}

}  // namespace
