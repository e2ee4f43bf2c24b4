// SPDX-License-Identifier: MIT
#pragma once

#include <QFile>
#include <QProcess>
#include <QSslKey>
#include <QSslServer>

namespace ipblocks::test {

// A TLS server on 127.0.0.1 with a throwaway certificate, so that the page's
// https request gets as far as checking one.
class TlsServer {
public:
    bool Start(const QString& folder) {
        const QString key = folder + QStringLiteral("/key.pem");
        const QString certificate = folder + QStringLiteral("/cert.pem");
        QProcess openssl;
        // The -nodes option leaves the key without a passphrase, so QSslKey can read it below with
        // none given.
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                       "/CN=127.0.0.1", "-keyout", key, "-out", certificate});
        // waitForFinished() is also false when the program could not be started, so a system
        // without openssl ends here too.
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) return false;
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificateChain(QSslCertificate::fromPath(certificate));
        QFile keyFile(key);
        if (!keyFile.open(QIODevice::ReadOnly)) return false;
        configuration.setPrivateKey(QSslKey(&keyFile, QSsl::Rsa));
        // The configuration is set before listen(), so the first connection already finds the
        // certificate and key.
        server_.setSslConfiguration(configuration);
        // No port is given, so the system picks a free one; Port() has it once this has succeeded.
        return server_.listen(QHostAddress::LocalHost);
    }
    quint16 Port() const { return server_.serverPort(); }

private:
    QSslServer server_;
};

}  // namespace ipblocks::test
