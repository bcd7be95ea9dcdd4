#pragma once

#include <QSslCertificate>
#include <QString>
#include <QTemporaryDir>

// A throwaway certificate authority and a server certificate for 127.0.0.1 and localhost, made
// with openssl in a temporary folder when a test starts (no key is ever committed):
//
//   SimCertificates certs;
//   QVERIFY2(certs.isValid(), qPrintable(certs.errorString()));
//   BackOfficeSim::Options options;
//   options.tlsCertificate = certs.serverCertificatePath();
//   options.tlsKey = certs.serverKeyPath();
//   options.caCertificates = {certs.caCertificate()}; // for the admin calls
//   BackOfficeSim sim(options);
//   // a client trusts certs.caCertificate() to accept https://127.0.0.1:<port>
class SimCertificates
{
public:
    SimCertificates();

    bool isValid() const { return m_error.isEmpty(); }
    QString errorString() const { return m_error; }

    QString caCertificatePath() const;
    QString serverCertificatePath() const;
    QString serverKeyPath() const;
    QSslCertificate caCertificate() const;

private:
    bool run(const QStringList &arguments);

    QTemporaryDir m_dir;
    QString m_error;
};
