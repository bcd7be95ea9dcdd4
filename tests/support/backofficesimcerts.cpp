/*
 * Builds a short-lived certificate chain by running the openssl command line three times in a
 * temporary folder: a self-signed CA, a server key with its signing request, then the server
 * certificate signed by that CA. All the work happens in the constructor, and the accessors only
 * point at or load the resulting files. The steps share the folder and pass relative file names
 * between them, so their order matters. The first failure leaves its reason in m_error, which is
 * what isValid() tests.
 */
#include "support/backofficesimcerts.h"

#include <QFile>
#include <QProcess>

SimCertificates::SimCertificates()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder: ") + m_dir.errorString();
        return;
    }
    QFile ext(m_dir.filePath(QStringLiteral("server.ext")));
    if (!ext.open(QIODevice::WriteOnly)
        || ext.write("basicConstraints=CA:FALSE\n"
                     "keyUsage=critical,digitalSignature,keyEncipherment\n"
                     "extendedKeyUsage=serverAuth\n"
                     "subjectAltName=IP:127.0.0.1,DNS:localhost\n") < 0) {
        m_error = QStringLiteral("cannot write ") + ext.fileName();
        return;
    }
    // Closing flushes the buffered text to disk; the last openssl step reads this file from
    // another process.
    ext.close();
    // -nodes leaves the private keys unencrypted, so openssl never stops to ask for a passphrase.
    // The && chain below skips the later steps once one has failed, which keeps the first error
    // message.
    const QStringList ec{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                         QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    // EC keys: generated in milliseconds, unlike RSA.
    run(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec
        + QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                      QStringLiteral("ca.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                      QStringLiteral("-subj"), QStringLiteral("/CN=Brimtel Test CA"),
                      QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                      QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")})
        && run(QStringList{QStringLiteral("req")} + ec
               + QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"),
                             QStringLiteral("-out"), QStringLiteral("server.csr"),
                             QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")})
        && run({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                QStringLiteral("server.csr"), QStringLiteral("-CA"), QStringLiteral("ca.pem"),
                QStringLiteral("-CAkey"), QStringLiteral("ca.key"), QStringLiteral("-CAcreateserial"),
                QStringLiteral("-out"), QStringLiteral("server.pem"), QStringLiteral("-days"),
                QStringLiteral("2"), QStringLiteral("-extfile"), QStringLiteral("server.ext")});
}

bool SimCertificates::run(const QStringList &arguments)
{
    QProcess openssl;
    openssl.setWorkingDirectory(m_dir.path());
    // openssl reports its errors on stderr; merging the channels lets the single readAll() below
    // include them in the message.
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"), arguments);
    // A missing openssl binary also ends up here, because waitForFinished() returns false when the
    // process never started. The exit code means something only after a normal exit, hence the
    // order of the tests.
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit
        || openssl.exitCode() != 0) {
        m_error = QStringLiteral("openssl %1 failed: %2 %3")
                      .arg(arguments.first(), openssl.errorString(),
                           QString::fromLocal8Bit(openssl.readAll()));
        return false;
    }
    return true;
}

QString SimCertificates::caCertificatePath() const { return m_dir.filePath(QStringLiteral("ca.pem")); }
QString SimCertificates::serverCertificatePath() const { return m_dir.filePath(QStringLiteral("server.pem")); }
QString SimCertificates::serverKeyPath() const { return m_dir.filePath(QStringLiteral("server.key")); }

QSslCertificate SimCertificates::caCertificate() const
{
    // fromPath() gives an empty list when the file is missing or unreadable, and the caller then
    // gets a null certificate.
    const QList<QSslCertificate> certs = QSslCertificate::fromPath(caCertificatePath());
    return certs.isEmpty() ? QSslCertificate() : certs.first();
}
