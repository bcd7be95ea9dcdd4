#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <nlohmann/json.hpp>
#include <optional>

// Runs the back-office simulator (build/bin/brimtel-backoffice-sim) for one test: a real HTTP(S)
// server on 127.0.0.1 with the demo shop, on a free port, stopped when this object goes away.
//
//   BackOfficeSim sim;                       // started and ready, or QVERIFY(sim.isRunning())
//   settings.setInstallation(sim.baseUrl().toString(), sim.clientId(), sim.clientSecret());
//   ... log in as BackOfficeSim::admin() / BackOfficeSim::cashier(), sell, sync ...
//   sim.injectFault(BackOfficeSim::Fault::status("/connector/api/sell-sync", 500).times(1));
//   QCOMPARE(sim.receiveCount(offlineId), 1);
//   auto state = sim.state();                // what the server recorded, as JSON
//
// The admin calls are synchronous (they spin a local event loop; test code only). When the
// simulator refuses one, or is not running, the call records a test failure with the reason and
// throws std::runtime_error, which ends the test run: a broken fixture, not a result. README.md next to the
// simulator describes the demo data and the JSON of every admin call.
class BackOfficeSim
{
public:
    using Json = nlohmann::ordered_json;

    struct Options
    {
        QStringList extraArguments;   // passed through, e.g. {"--products", "10000"}
        QString dataFile;             // --data FILE instead of the demo shop
        std::optional<int> tokenTtl;  // --token-ttl SECONDS (default 3600)
        // --default-per-page N: lists asked without per_page come in pages of N. Ten, as a real
        // server pages them; none leaves the simulator's own default (everything at once).
        std::optional<int> defaultPerPage = 10;
        QString tlsCertificate;       // with tlsKey: serve HTTPS (see SimCertificates)
        QString tlsKey;
        QList<QSslCertificate> caCertificates; // trusted by the admin calls over HTTPS
    };

    struct Credentials
    {
        QString username;
        QString password;
    };

    // A fault for one endpoint path (exact, or a prefix ending in "*"). Build one with a kind,
    // then narrow it: Fault::status("/connector/api/tax", 503).times(2).forMethod("GET").
    struct Fault
    {
        Json definition; // the admin API form of the fault

        static Fault status(const QString &path, int status, const QByteArray &body = {});
        static Fault delay(const QString &path, int milliseconds);     // real answer, late
        static Fault malformed(const QString &path);                   // real status, broken JSON
        static Fault drop(const QString &path);                        // connection closed, no answer
        static Fault hang(const QString &path);                        // never answered
        // The real answer, its head at once and its body one byte every `intervalMs`.
        static Fault trickle(const QString &path, int intervalMs);
        // Answers `status` (3xx) with a Location header; "{base_url}" is the server's address.
        static Fault redirect(const QString &path, const QString &location, int status = 302);

        Fault times(int count) const;          // only the next `count` matching requests
        Fault forMethod(const QString &method) const;
        Fault afterDelay(int milliseconds) const;
        // The server handles the request (records the sale...) before failing: a lost answer.
        Fault afterProcessing() const;
    };

    BackOfficeSim();
    explicit BackOfficeSim(Options options);
    ~BackOfficeSim();
    BackOfficeSim(const BackOfficeSim &) = delete;
    BackOfficeSim &operator=(const BackOfficeSim &) = delete;

    bool isRunning() const;
    // Ends the simulator now; baseUrl() stays, so clients meet a server that is down.
    void stop();
    QString errorString() const; // why it did not start
    QString serverLog();         // what the simulator wrote on stderr so far

    quint16 port() const { return m_port; }
    QUrl baseUrl() const; // "http://127.0.0.1:<port>" (https with TLS)

    // The demo shop's OAuth client and users.
    static QString clientId();
    static QString clientSecret();
    static Credentials admin();   // administrator, every permission
    static Credentials cashier(); // limited permissions (see README.md)

    // Admin calls.
    int injectFault(const Fault &fault); // returns the fault id
    void removeFault(int id);
    void clearFaults();
    Json state();                        // GET /__admin/state
    // Every sell-sync arrival of that offline id (accepted, refused or answered as a repeat),
    // not the recorded sales: an upload sent twice counts twice.
    int receiveCount(const QString &offlineId);
    // How many requests of `method` for `path` arrived (admin calls aside).
    int requestCount(const QString &method, const QString &path);
    void setBusinessId(qint64 id);       // the server now answers for another business
    void setBusiness(const Json &changes); // merged into the business object
    void setStock(qint64 productId, std::optional<qint64> variationId, double qty,
                  qint64 locationId = 1);
    // The variation's stock at a location as the server counts it now (0 without a row there).
    double stockAt(qint64 variationId, qint64 locationId = 1);
    void patchProduct(qint64 productId, const Json &changes); // merged into the product JSON
    void setConfig(const Json &changes); // token_ttl, business_shape, sell_lookup, ...
    void expireTokens();                 // every issued access token expires now
    void loadShop(const Json &shop);     // replace the whole shop (the --data format)
    void reset();                        // back to the start: shop, records, tokens, faults
    // Traffic since the last reset: {"bytes_sent", "body_bytes_sent", "requests": {"GET /path": n},
    // "bytes_by_path"}; bytes as written to the connection (after compression).
    Json counters();
    void resetCounters();

    // Any admin call; `ok` tells whether the simulator accepted it (2xx). Only a missing answer
    // counts as a failure here.
    Json adminCall(const QByteArray &verb, const QString &path, const Json &body = Json(),
                   bool *ok = nullptr);

private:
    void start();
    Json checkedCall(const QByteArray &verb, const QString &path, const Json &body = Json());

    Options m_options;
    QProcess m_process;
    QString m_adminKey;
    QString m_error;
    QByteArray m_stderr;
    quint16 m_port = 0;
};
