/*
 * Runs the back-office simulator as a child process and steers it through its HTTP admin
 * endpoints. Construction launches the process and blocks until it has printed its port;
 * destruction ends it. A failed launch does not throw: it leaves the reason in errorString(), so
 * isRunning() must be checked before the first call. Fault values are plain JSON descriptions that
 * have no effect until injectFault() posts them. The control methods go through checkedCall(),
 * which turns a refusal by the simulator into a recorded test failure and an exception.
 */
#include "support/backofficesim.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QSslConfiguration>
#include <QTest>
#include <QTimer>
#include <stdexcept>

namespace {

// Kept in step with the simulator's demo shop (tools/backoffice-sim/demoshop.h).
constexpr const char *demoClientId = "3";
constexpr const char *demoClientSecret = "Xq7RbN2mK9vLp4TzW8cHs1JdF6gYe3AuQ0iOnMt5";
// Spent separately on launching the process and on waiting for its port, so a start that fails
// late can take about twice this long.
constexpr int startTimeoutMs = 30000;
constexpr int callTimeoutMs = 30000;

// QtTest does not print an escaping exception's text, so the reason is recorded first.
[[noreturn]] void fixtureFailure(const std::string &message)
{
    QTest::qFail(message.c_str(), __FILE__, __LINE__);
    // qFail() only records the failure and returns. The throw is what leaves the caller, and
    // adminCall() counts on that after it has deleted its reply.
    throw std::runtime_error(message);
}

} // namespace

BackOfficeSim::Fault BackOfficeSim::Fault::status(const QString &path, int status,
                                                  const QByteArray &body)
{
    Fault f{Json{{"kind", "status"}, {"path", path.toStdString()}, {"status", status}}};
    // An empty body leaves the key out instead of sending an empty string.
    if (!body.isEmpty())
        f.definition["body"] = body.toStdString();
    return f;
}

BackOfficeSim::Fault BackOfficeSim::Fault::delay(const QString &path, int milliseconds)
{
    return {Json{{"kind", "delay"}, {"path", path.toStdString()}, {"delay_ms", milliseconds}}};
}

BackOfficeSim::Fault BackOfficeSim::Fault::malformed(const QString &path)
{
    return {Json{{"kind", "malformed"}, {"path", path.toStdString()}}};
}

BackOfficeSim::Fault BackOfficeSim::Fault::drop(const QString &path)
{
    return {Json{{"kind", "drop"}, {"path", path.toStdString()}}};
}

BackOfficeSim::Fault BackOfficeSim::Fault::hang(const QString &path)
{
    return {Json{{"kind", "hang"}, {"path", path.toStdString()}}};
}

BackOfficeSim::Fault BackOfficeSim::Fault::trickle(const QString &path, int intervalMs)
{
    return {Json{{"kind", "trickle"}, {"path", path.toStdString()}, {"interval_ms", intervalMs}}};
}

BackOfficeSim::Fault BackOfficeSim::Fault::redirect(const QString &path, const QString &location, int status)
{
    return {Json{{"kind", "redirect"}, {"path", path.toStdString()}, {"location", location.toStdString()}, {"status", status}}};
}

// Like the other modifiers, returns a changed copy, so calls chain and a base fault can be reused.
// For example, status("/x", 503).times(2).forMethod("post") holds status 503, count 2 and method
// POST, while the fault it began from has no count.
BackOfficeSim::Fault BackOfficeSim::Fault::times(int count) const
{
    Fault f = *this;
    f.definition["count"] = count;
    return f;
}

BackOfficeSim::Fault BackOfficeSim::Fault::forMethod(const QString &method) const
{
    Fault f = *this;
    f.definition["method"] = method.toUpper().toStdString();
    return f;
}

// Writes the same key as delay(), so applied to a delay fault it replaces the time: delay(path,
// 100).afterDelay(500) waits 500 ms, not 600.
BackOfficeSim::Fault BackOfficeSim::Fault::afterDelay(int milliseconds) const
{
    Fault f = *this;
    f.definition["delay_ms"] = milliseconds;
    return f;
}

BackOfficeSim::Fault BackOfficeSim::Fault::afterProcessing() const
{
    Fault f = *this;
    f.definition["process"] = true;
    return f;
}

BackOfficeSim::BackOfficeSim() : BackOfficeSim(Options{}) {}

BackOfficeSim::BackOfficeSim(Options options) : m_options(std::move(options))
{
    start();
}

BackOfficeSim::~BackOfficeSim()
{
    stop();
}

// Does nothing when the process has already ended, which includes a failed start. Otherwise it
// blocks for up to 3 s for a voluntary exit and up to 3 s more after a kill.
void BackOfficeSim::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Closing its standard input ends the simulator (--exit-on-stdin-close); kill if it lingers.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        // Waits for the killed process to be gone, since a QProcess should not be destroyed while
        // its process still runs.
        m_process.waitForFinished(3000);
    }
}

void BackOfficeSim::start()
{
    // A fresh key for each start, shared only with this child: two random 64-bit numbers in base
    // 36, at most 13 characters each.
    m_adminKey = QString::number(QRandomGenerator::system()->generate64(), 36)
        + QString::number(QRandomGenerator::system()->generate64(), 36);
    // With port 0 the real port is not known in advance, so it has to be read from the output
    // below. This lets several simulators run side by side.
    QStringList args{QStringLiteral("--port"), QStringLiteral("0"),
                     QStringLiteral("--exit-on-stdin-close")};
    if (!m_options.dataFile.isEmpty())
        args << QStringLiteral("--data") << m_options.dataFile;
    // Tests whether a value is present, not whether it is non-zero, so an explicit 0 is still
    // passed on.
    if (m_options.tokenTtl)
        args << QStringLiteral("--token-ttl") << QString::number(*m_options.tokenTtl);
    if (m_options.defaultPerPage)
        args << QStringLiteral("--default-per-page") << QString::number(*m_options.defaultPerPage);
    if (!m_options.tlsCertificate.isEmpty())
        args << QStringLiteral("--tls-cert") << m_options.tlsCertificate
             << QStringLiteral("--tls-key") << m_options.tlsKey;
    args << m_options.extraArguments;

    // Starts from the inherited environment so that the child keeps its search paths; the key goes
    // here rather than among the arguments, where process listings would show it.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("BRIMTEL_SIM_ADMIN_KEY"), m_adminKey);
    m_process.setProcessEnvironment(env);
    m_process.setProgram(QStringLiteral(BRIMTEL_BIN_DIR "/brimtel-backoffice-sim"));
    m_process.setArguments(args);
    m_process.start();
    if (!m_process.waitForStarted(startTimeoutMs)) {
        m_error = QStringLiteral("cannot start %1: %2").arg(m_process.program(), m_process.errorString());
        return;
    }

    // Output is gathered across reads because the port line can arrive in pieces.
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < startTimeoutMs) {
        if (m_process.state() == QProcess::NotRunning)
            break;
        // The short wait lets the loop notice an early exit or the time limit even when the
        // simulator prints nothing.
        m_process.waitForReadyRead(100);
        out += m_process.readAllStandardOutput();
        m_stderr += m_process.readAllStandardError();
        // The port counts only once its newline has arrived, or a partial number could be taken.
        // "LISTENING 49152\n" gives at 0 and end 15, so the 5 characters from position 10 are the
        // port; "LISTENING 49" has no newline yet and waits for the next read.
        const int at = out.indexOf("LISTENING ");
        const int end = out.indexOf('\n', at);
        if (at >= 0 && end > at) {
            m_port = static_cast<quint16>(out.mid(at + 10, end - at - 10).trimmed().toUInt());
            // Text that is not a number converts to 0, and the loop goes on.
            if (m_port != 0)
                return;
        }
    }
    m_stderr += m_process.readAllStandardError();
    m_error = QStringLiteral("the simulator did not report a port: %1").arg(QString::fromUtf8(m_stderr));
    m_process.kill();
    m_process.waitForFinished(3000);
}

// Both tests are needed: the port stays set after the process has ended.
bool BackOfficeSim::isRunning() const
{
    return m_port != 0 && m_process.state() == QProcess::Running;
}

QString BackOfficeSim::errorString() const { return m_error; }

QString BackOfficeSim::serverLog()
{
    // Reading empties QProcess's buffer, so the text is appended to what start() and earlier calls
    // collected, and the log stays complete.
    m_stderr += m_process.readAllStandardError();
    return QString::fromUtf8(m_stderr);
}

QUrl BackOfficeSim::baseUrl() const
{
    const QString scheme = m_options.tlsCertificate.isEmpty() ? QStringLiteral("http")
                                                               : QStringLiteral("https");
    return QUrl(QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(m_port));
}

QString BackOfficeSim::clientId() { return QString::fromLatin1(demoClientId); }
QString BackOfficeSim::clientSecret() { return QString::fromLatin1(demoClientSecret); }
BackOfficeSim::Credentials BackOfficeSim::admin()
{
    return {QStringLiteral("admin"), QStringLiteral("admin123")};
}
BackOfficeSim::Credentials BackOfficeSim::cashier()
{
    return {QStringLiteral("cashier"), QStringLiteral("cashier123")};
}

// Sends one request and blocks until its answer. No running simulator, no answer in time or no
// HTTP status fails the test and throws; an HTTP error status is returned normally with *ok false,
// for the caller to judge.
BackOfficeSim::Json BackOfficeSim::adminCall(const QByteArray &verb, const QString &path,
                                             const Json &body, bool *ok)
{
    if (ok)
        *ok = false;
    if (!isRunning())
        fixtureFailure("BackOfficeSim: the simulator is not running: " + m_error.toStdString());
    QNetworkAccessManager manager;
    QNetworkRequest request(baseUrl().resolved(QUrl(path)));
    request.setRawHeader("X-Admin-Key", m_adminKey.toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    if (!m_options.caCertificates.isEmpty()) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(m_options.caCertificates);
        request.setSslConfiguration(ssl);
    }
    // A null body sends no payload at all, whereas an empty object sends "{}".
    const QByteArray payload = body.is_null() ? QByteArray()
                                              : QByteArray::fromStdString(body.dump());
    QNetworkReply *reply = manager.sendCustomRequest(request, verb, payload);
    // The local loop keeps handling this thread's events, so timers and slots of the code under
    // test can run during the call.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Bound to the loop, so the timer is dropped when the loop goes out of scope. Either signal
    // may end the loop; isFinished() below tells which did.
    QTimer::singleShot(callTimeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    if (!reply->isFinished()) {
        reply->abort();
        delete reply;
        fixtureFailure("BackOfficeSim: no answer to " + verb.toStdString() + " " + path.toStdString());
    }
    // Zero when no HTTP response came, for instance on a refused connection. A 404 gives 404 and
    // is not a transport failure, although the reply also reports an error for it.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray answer = reply->readAll();
    const QString networkError = reply->error() == QNetworkReply::NoError && status == 0
        ? QStringLiteral("no status") : reply->errorString();
    delete reply;
    if (status == 0)
        fixtureFailure("BackOfficeSim: " + verb.toStdString() + " " + path.toStdString()
                       + " failed: " + networkError.toStdString());
    if (ok)
        *ok = status >= 200 && status < 300;
    // Parses without exceptions; an answer that is not JSON, an empty one included, comes back as
    // a JSON string holding the raw text.
    Json parsed = Json::parse(answer.constBegin(), answer.constEnd(), nullptr, false);
    return parsed.is_discarded() ? Json(answer.toStdString()) : parsed;
}

BackOfficeSim::Json BackOfficeSim::checkedCall(const QByteArray &verb, const QString &path,
                                               const Json &body)
{
    bool ok = false;
    Json answer = adminCall(verb, path, body, &ok);
    if (!ok)
        fixtureFailure("BackOfficeSim: " + verb.toStdString() + " " + path.toStdString()
                       + " refused: " + answer.dump());
    return answer;
}

// Returns the id the simulator gave the fault, which removeFault() takes to withdraw just that
// one.
int BackOfficeSim::injectFault(const Fault &fault)
{
    return checkedCall("POST", QStringLiteral("/__admin/faults"), fault.definition)["id"].get<int>();
}

void BackOfficeSim::removeFault(int id)
{
    checkedCall("DELETE", QStringLiteral("/__admin/faults/%1").arg(id));
}

void BackOfficeSim::clearFaults() { checkedCall("DELETE", QStringLiteral("/__admin/faults")); }

BackOfficeSim::Json BackOfficeSim::state() { return checkedCall("GET", QStringLiteral("/__admin/state")); }

// Fetches the state anew on each call. An id the simulator has no entry for counts as 0, not as a
// failure.
int BackOfficeSim::receiveCount(const QString &offlineId)
{
    const Json receipts = state()["sale_receipts"];
    const auto it = receipts.find(offlineId.toStdString());
    return it == receipts.end() ? 0 : it->get<int>();
}

int BackOfficeSim::requestCount(const QString &method, const QString &path)
{
    const Json counts = state()["request_counts"];
    // Keys have the form "GET /path": the method's case does not matter, but the path must match
    // exactly.
    const auto it = counts.find((method.toUpper() + u' ' + path).toStdString());
    return it == counts.end() ? 0 : it->get<int>();
}

void BackOfficeSim::setBusinessId(qint64 id) { setBusiness(Json{{"id", id}}); }

void BackOfficeSim::setBusiness(const Json &changes)
{
    checkedCall("POST", QStringLiteral("/__admin/business"), changes);
}

void BackOfficeSim::setStock(qint64 productId, std::optional<qint64> variationId, double qty,
                             qint64 locationId)
{
    Json body{{"product_id", productId}, {"qty", qty}, {"location_id", locationId}};
    // Without a variation the key is left out, and the choice is the simulator's.
    if (variationId)
        body["variation_id"] = *variationId;
    checkedCall("POST", QStringLiteral("/__admin/stock"), body);
}

// Reads the first variation of the answer only. A location that is not listed gives 0, the same as
// one with no stock.
double BackOfficeSim::stockAt(qint64 variationId, qint64 locationId)
{
    const Json answer = checkedCall("GET", QStringLiteral("/__admin/stock?variation_id=%1").arg(variationId));
    for (const Json &l : answer["variations"][0]["locations"])
        if (l["location_id"] == locationId)
            return l["qty_available"].get<double>();
    return 0;
}

BackOfficeSim::Json BackOfficeSim::counters() { return checkedCall("GET", QStringLiteral("/__admin/counters")); }

void BackOfficeSim::resetCounters() { checkedCall("POST", QStringLiteral("/__admin/counters/reset")); }

void BackOfficeSim::patchProduct(qint64 productId, const Json &changes)
{
    checkedCall("POST", QStringLiteral("/__admin/products/%1").arg(productId), changes);
}

void BackOfficeSim::setConfig(const Json &changes)
{
    checkedCall("POST", QStringLiteral("/__admin/config"), changes);
}

void BackOfficeSim::expireTokens() { checkedCall("POST", QStringLiteral("/__admin/tokens/expire")); }

void BackOfficeSim::loadShop(const Json &shop) { checkedCall("PUT", QStringLiteral("/__admin/shop"), shop); }

void BackOfficeSim::reset() { checkedCall("POST", QStringLiteral("/__admin/reset")); }
