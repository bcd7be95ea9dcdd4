/*
 * Drives ApiClient against real sockets on this machine and checks both what reaches the server
 * and what the caller gets back. A case scripts an answer on a local server, awaits the client's
 * coroutine to its end and then inspects the response, or the HttpError caught by failureOf,
 * together with the requests the server recorded. Status 0 marks failures in which no HTTP answer
 * was accepted: connection, time-out, size, redirect and certificate cases all end there and are
 * told apart by their description. Time-outs and size caps are set far below practical values
 * through ApiClient::Options, with generous upper bounds on elapsed time so that a slow machine
 * does not fail the run.
 */
#include "net/apiclient.h"
#include "net/httperror.h"
#include "support/coro.h"
#include "support/scriptedserver.h"

#include <QElapsedTimer>
#include <algorithm>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Makes a provider that gives the same answer on each call; nullopt stands for no token held. The
// coroutine reads token out of the lambda object, so that object has to stay alive until the
// returned task has run.
TokenProvider fixedToken(std::optional<QString> token)
{
    return [token]() -> QCoro::Task<std::optional<QString>> { co_return std::optional<QString>(token); };
}

// Runs a request that is expected to fail and hands its error back as a value for the checks.
// Exceptions of other types pass through to the caller.
HttpError failureOf(QCoro::Task<ApiResponse> task)
{
    try {
        test::await(std::move(task));
    } catch (const HttpError &e) {
        return e;
    }
    // A success cannot be reported with QVERIFY or QFAIL, since those return without a value and
    // this function must return an HttpError; qFatal ends the whole test program instead.
    qFatal("the request did not fail");
}

// Accepts every connection and answers 200 with a large announced body, sent one byte at a
// time: the transfer always makes progress and never ends.
class TricklingServer : public QObject
{
public:
    explicit TricklingServer(std::chrono::milliseconds interval)
    {
        // Port 0 lets the system pick a free port, so runs in parallel do not collide; baseUrl
        // asks the server for the port it got.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this, interval] {
            QTcpSocket *socket = m_server.nextPendingConnection();
            // The timer belongs to the socket, so the trickle stops when the connection is deleted
            // and cannot write to a dead socket.
            auto *timer = new QTimer(socket);
            connect(socket, &QTcpSocket::readyRead, socket, [socket, timer, interval] {
                // Waits for the blank line that ends the request head. A running timer means the
                // answer has begun, so later data on the connection does not send a second head.
                if (!socket->readAll().contains("\r\n\r\n") || timer->isActive())
                    return;
                // The opening bracket and the blanks that follow are valid JSON so far. At one
                // byte per 50 ms, the 100000 announced bytes would take about 5000 seconds, far
                // beyond the deadlines under test.
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100000\r\n\r\n[");
                timer->start(interval);
            });
            connect(timer, &QTimer::timeout, socket, [socket] { socket->write(" "); });
        });
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

private:
    QTcpServer m_server;
};

} // namespace

class TestApiClient : public QObject
{
    Q_OBJECT

    ScriptedServer *m_server = nullptr;

private slots:
    // Qt Test calls this before each test function and each data row, so scripted answers and
    // recorded requests do not carry over from one row to the next.
    void init()
    {
        m_server = new ScriptedServer(this);
        QVERIFY(m_server->listen());
    }
    void cleanup()
    {
        // Deleted here and not left to the parent, because the test object lives for the whole run
        // and would otherwise keep one listening server per row.
        delete m_server;
        m_server = nullptr;
    }

    void getSendsJsonHeadersAndEncodedQuery()
    {
        m_server->onJson("GET", "/connector/api/sell", 200, Json{{"data", Json::array()}});
        // The base ends in a slash and the path begins with one; the request still has to arrive
        // at /connector/api/sell without a doubled slash.
        ApiClient api(m_server->baseUrl() + "/", fixedToken(std::nullopt));
        // The value contains characters that have a meaning in a query. Sent unencoded,
        // "A&per_page=-1 +" would split into invoice_no=A and a second parameter per_page=-1,
        // which the last check rules out.
        const ApiResponse r = test::await(api.get(QStringLiteral("/connector/api/sell"),
                                                  {{QStringLiteral("invoice_no"), QStringLiteral("A&per_page=-1 +")}}));
        QCOMPARE(r.status, 200);
        QVERIFY(r.body["data"].is_array());
        const ScriptedServer::Request &req = m_server->requests().last();
        QCOMPARE(req.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(req.header("Accept"), QByteArray("application/json"));
        QCOMPARE(req.query.queryItemValue(QStringLiteral("invoice_no"), QUrl::FullyDecoded), QStringLiteral("A&per_page=-1 +"));
        QVERIFY(!req.query.hasQueryItem(QStringLiteral("per_page")));
    }

    void postKeepsMemberOrderAndDecodesAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("decoded");
        // Both the order, b before a, and the real 2.0 have to survive decoding.
        QTest::newRow("object") << 201 << QByteArray(R"({"b":1,"a":2.0})") << R"({"b":1,"a":2.0})";
        // A body that is not JSON becomes a JSON string, so the caller still gets its text; an
        // empty body becomes an empty string, not null.
        QTest::newRow("plain text kept as text") << 200 << QByteArray("OK") << R"("OK")";
        QTest::newRow("empty body") << 204 << QByteArray() << R"("")";
    }
    void postKeepsMemberOrderAndDecodesAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, decoded);
        // The handler captures the row's variables by reference. This holds because the request is
        // awaited inside this function, while they are still alive.
        m_server->on("POST", "/connector/api/sell-sync", [&](const ScriptedServer::Request &) {
            return ScriptedServer::Reply{status, answer, answer.startsWith('{') ? "application/json" : "text/plain"};
        });
        ApiClient api(m_server->baseUrl(), fixedToken(std::nullopt));
        Json body = Json::object();
        // The member sells goes in before a, against alphabetical order, so a client that sorted
        // the members would send a different body.
        body["sells"] = Json::array();
        body["a"] = 1;
        const ApiResponse r = test::await(api.post(QStringLiteral("/connector/api/sell-sync"), body));
        QCOMPARE(r.status, status);
        QCOMPARE(QString::fromStdString(r.body.dump()), decoded);
        QCOMPARE(m_server->requests().last().body, QByteArray(R"({"sells":[],"a":1})"));
    }

    // The token goes with ordinary paths and is left out wherever /oauth/token occurs in the path,
    // not just at its start.
    void bearerToken_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("hasToken");
        QTest::addColumn<QByteArray>("authorization"); // empty: no header
        QTest::newRow("api path") << "/connector/api/tax" << true << QByteArray("Bearer T-1");
        QTest::newRow("token path") << "/oauth/token" << true << QByteArray();
        QTest::newRow("token path anywhere") << "/tenant/oauth/token/x" << true << QByteArray();
        QTest::newRow("no token held") << "/connector/api/tax" << false << QByteArray();
    }
    void bearerToken()
    {
        QFETCH(QString, path);
        QFETCH(bool, hasToken);
        QFETCH(QByteArray, authorization);
        // Counts calls of the provider. For a token path it must stay 0: the provider is not even
        // asked, which matters if obtaining a token itself needs a request to that path.
        int asked = 0;
        ApiClient api(m_server->baseUrl(), [&]() -> QCoro::Task<std::optional<QString>> {
            ++asked;
            co_return hasToken ? std::optional<QString>(QStringLiteral("T-1")) : std::nullopt;
        });
        m_server->onJson("GET", path, 200, Json::object());
        test::await(api.get(path));
        const ScriptedServer::Request &req = m_server->requests().last();
        // Checked apart from the value, since a header that is present but empty would compare
        // equal to a missing one.
        QCOMPARE(req.hasHeader("Authorization"), !authorization.isEmpty());
        QCOMPARE(req.header("Authorization"), authorization);
        QCOMPARE(asked, path.contains(QLatin1String("/oauth/token")) ? 0 : 1);
    }

    // An answer outside the success range raises an HttpError that keeps the status and the body,
    // decoded by the same rules as a successful one.
    void statusesOutsideSuccessRaise_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("body");
        QTest::newRow("401 with message") << 401 << QByteArray(R"({"message":"Unauthenticated."})")
                                          << R"({"message":"Unauthenticated."})";
        QTest::newRow("500 plain text") << 500 << QByteArray("Server Error") << R"("Server Error")";
        // Without a Location there is nothing to follow, so the redirect is reported with its own
        // status 302, unlike the refused redirects further down, which give 0.
        QTest::newRow("302 without location") << 302 << QByteArray() << R"("")";
    }
    void statusesOutsideSuccessRaise()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, body);
        m_server->on("GET", "/x", [&](const ScriptedServer::Request &) {
            return ScriptedServer::Reply{status, answer, "application/json"};
        });
        ApiClient api(m_server->baseUrl(), fixedToken(std::nullopt));
        const HttpError e = failureOf(api.get(QStringLiteral("/x")));
        QCOMPARE(e.status(), status);
        QCOMPARE(QString::fromStdString(e.body().dump()), body);
        QVERIFY(e.description().contains(QString::number(status)));
        QCOMPARE(e.message(), e.description());
    }

    // Without an answer there is no body either: the error carries a JSON null, which differs from
    // the empty string an empty answer gives.
    void networkFailureHasStatusZero()
    {
        ApiClient api(QStringLiteral("http://127.0.0.1:%1").arg(ScriptedServer::closedPort()), fixedToken(std::nullopt));
        const HttpError e = failureOf(api.get(QStringLiteral("/connector/api/tax")));
        QCOMPARE(e.status(), 0);
        QVERIFY(e.body().is_null());
        QVERIFY(!e.description().isEmpty());

        // An unset server address fails in the same way as an unreachable one, so callers need no
        // separate check for it.
        ApiClient unset(QString(), fixedToken(std::nullopt));
        QCOMPARE(failureOf(unset.get(QStringLiteral("/x"))).status(), 0);
    }

    void stalledTransferIsAborted()
    {
        // Accepts the connection and never answers.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        QList<QTcpSocket *> held;
        // Taking the connection keeps it open and silent. The sockets remain children of the
        // listening server, which outlives the request.
        connect(&silent, &QTcpServer::newConnection, this, [&] { held.append(silent.nextPendingConnection()); });
        ApiClient::Options options;
        // This limit concerns a lack of progress on an established connection. The text "stopped
        // answering" sets it apart from the connect time-out and the overall deadline.
        options.transferTimeout = std::chrono::milliseconds(300);
        ApiClient api(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()), fixedToken(std::nullopt), options);
        QElapsedTimer clock;
        clock.start();
        const HttpError e = failureOf(api.get(QStringLiteral("/connector/api/product")));
        QCOMPARE(e.status(), 0);
        QVERIFY2(e.description().contains(QLatin1String("stopped answering")), qPrintable(e.description()));
        QVERIFY(clock.elapsed() < 10000);
    }

    void connectionThatNeverCompletesTimesOut()
    {
        // A listener whose accept queue is full drops further connection attempts, so the
        // client's connect hangs until its own time-out.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port in addr is still 0, so the system chooses one; getsockname then writes it back
        // into addr, in network byte order.
        QVERIFY(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0);
        QVERIFY(::listen(fd, 0) == 0);
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
        const quint16 port = ntohs(addr.sin_port);
        QList<QTcpSocket *> fillers;
        for (int i = 0; i < 3; ++i) {
            auto *s = new QTcpSocket(this);
            s->connectToHost(QHostAddress::LocalHost, port);
            fillers.append(s);
        }
        // The backlog is full once one of them is in: the others wait in SYN and so will the client.
        QTRY_VERIFY(std::any_of(fillers.cbegin(), fillers.cend(), [](QTcpSocket *s) { return s->state() == QAbstractSocket::ConnectedState; }));

        ApiClient::Options options;
        // Just the connect limit is shortened. The error must say "timed out", which shows that
        // this limit ended the attempt.
        options.connectTimeout = std::chrono::milliseconds(400);
        ApiClient api(QStringLiteral("http://127.0.0.1:%1").arg(port), fixedToken(std::nullopt), options);
        QElapsedTimer clock;
        clock.start();
        // The listener and the fillers have to stay open until the request has failed, or the
        // queue would no longer be full. They are released before the checks, because a failing
        // check returns at once and would skip the clean-up.
        const HttpError e = failureOf(api.get(QStringLiteral("/connector/api/product")));
        ::close(fd);
        qDeleteAll(fillers);
        QCOMPARE(e.status(), 0);
        QVERIFY2(e.description().contains(QLatin1String("timed out")), qPrintable(e.description()));
        QVERIFY(clock.elapsed() < 10000);
    }

    // A redirect is followed only for a GET to the same server: a token, a password or a sale
    // never goes to another host, and a POST is never sent a second time.
    void redirects_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("sameHost");
        QTest::addColumn<bool>("followed");
        QTest::newRow("GET, same server") << QByteArray("GET") << 302 << true << true;
        QTest::newRow("GET, another host") << QByteArray("GET") << 302 << false << false;
        QTest::newRow("GET 307, another host") << QByteArray("GET") << 307 << false << false;
        QTest::newRow("POST 307, same server") << QByteArray("POST") << 307 << true << false;
        QTest::newRow("POST 308, another host") << QByteArray("POST") << 308 << false << false;
        QTest::newRow("POST 302, same server") << QByteArray("POST") << 302 << true << false;
    }
    void redirects()
    {
        QFETCH(QByteArray, method);
        QFETCH(int, status);
        QFETCH(bool, sameHost);
        QFETCH(bool, followed);
        // The other host is the same test server under the name localhost. A redirect followed by
        // mistake would therefore still arrive here and show up in the counts.
        const QString target = (sameHost ? m_server->baseUrl() : QStringLiteral("http://localhost:%1").arg(m_server->port()))
            + QStringLiteral("/elsewhere");
        m_server->on(method, QStringLiteral("/start"), [&](const ScriptedServer::Request &) {
            return ScriptedServer::Reply{status, "{}", "application/json", {{"Location", target.toUtf8()}}};
        });
        // The target answers both methods, since a client may turn a redirected POST into a GET;
        // that would be counted too.
        for (const QByteArray m : {QByteArray("GET"), QByteArray("POST")})
            m_server->onJson(m, QStringLiteral("/elsewhere"), 200, Json{{"reached", true}});
        ApiClient api(m_server->baseUrl(), fixedToken(QStringLiteral("T-1")));
        auto send = [&] {
            return method == "GET" ? api.get(QStringLiteral("/start"))
                                   : api.post(QStringLiteral("/start"), Json{{"password", "secret"}});
        };
        if (followed) {
            const ApiResponse r = test::await(send());
            QCOMPARE(r.status, 200);
            // After a redirect within the same server, the second request must still carry the
            // token.
            QCOMPARE(m_server->requests().last().header("Authorization"), QByteArray("Bearer T-1"));
        } else {
            const HttpError e = failureOf(send());
            // A refused redirect gives status 0 and not the 302 or 307 the server sent.
            QCOMPARE(e.status(), 0);
            QVERIFY2(e.description().contains(QLatin1String("not followed")), qPrintable(e.description()));
        }
        const int reached = m_server->count("GET", QStringLiteral("/elsewhere")) + m_server->count("POST", QStringLiteral("/elsewhere"));
        const int started = m_server->count(method, QStringLiteral("/start"));
        if (method == "POST") {
            QCOMPARE(reached, 0);
            QCOMPARE(started, 1);
        } else {
            // The network layer may send a GET again when the server drops a kept-alive
            // connection under load (seen on a busy machine); a POST it never sends twice.
            QVERIFY2(followed ? reached >= 1 : reached == 0, qPrintable(QString::number(reached)));
            QVERIFY2(started >= 1, qPrintable(QString::number(started)));
        }
    }

    // Plain http only to this machine: anywhere else the request is refused before anything,
    // a token included, is sent.
    void plainHttpOnlyToThisMachine_data()
    {
        QTest::addColumn<QString>("base"); // %1: the test server's port
        QTest::addColumn<bool>("allowed");
        // The rows vary host and scheme separately: plain http to a foreign or LAN host is
        // refused, and so is another scheme even when it points at this machine.
        QTest::newRow("http to another machine") << "http://pos.example.com:%1" << false;
        QTest::newRow("http to a LAN address") << "http://192.168.1.20:%1" << false;
        QTest::newRow("another scheme") << "ftp://127.0.0.1:%1" << false;
        QTest::newRow("127.0.0.1") << "http://127.0.0.1:%1" << true;
        QTest::newRow("localhost") << "http://localhost:%1" << true;
    }
    void plainHttpOnlyToThisMachine()
    {
        QFETCH(QString, base);
        QFETCH(bool, allowed);
        m_server->onJson("GET", QStringLiteral("/connector/api/tax"), 200, Json::array());
        // Shows that the address is checked before the token provider is called: a refused request
        // must leave the count at 0.
        int asked = 0;
        ApiClient api(base.arg(m_server->port()), [&]() -> QCoro::Task<std::optional<QString>> {
            ++asked;
            co_return std::optional<QString>(QStringLiteral("T-1"));
        });
        if (allowed) {
            QCOMPARE(test::await(api.get(QStringLiteral("/connector/api/tax"))).status, 200);
            return;
        }
        const HttpError e = failureOf(api.get(QStringLiteral("/connector/api/tax")));
        QCOMPARE(e.status(), 0);
        QVERIFY2(e.description().contains(QLatin1String("https")), qPrintable(e.description()));
        // The provider was not asked, so no token existed for this request at the time it was
        // refused.
        QCOMPARE(asked, 0);
    }

    // The catalogue may be large; any other answer is small. Past its cap an answer fails the
    // request like a lost connection.
    void answerSizeIsCapped_data()
    {
        QTest::addColumn<bool>("catalogue");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("small answer") << false << 3000 << true;
        // The same 20000 bytes are refused here and accepted in the next row, so the outcome
        // depends on the kind of transfer and not on the size alone.
        QTest::newRow("answer past the cap") << false << 20000 << false;
        QTest::newRow("catalogue within its cap") << true << 20000 << true;
        QTest::newRow("catalogue past its cap") << true << 200000 << false;
    }
    void answerSizeIsCapped()
    {
        QFETCH(bool, catalogue);
        QFETCH(int, size);
        QFETCH(bool, accepted);
        // Two quotes around size - 2 letters make a valid JSON string of exactly size bytes: for
        // 3000, 2998 letters. The cap counts the raw body, while the decoded text checked below is
        // two shorter.
        const QByteArray body = '"' + QByteArray(size - 2, 'x') + '"';
        m_server->on("GET", QStringLiteral("/connector/api/product"),
                     [&](const ScriptedServer::Request &) { return ScriptedServer::Reply{200, body, "application/json"}; });
        ApiClient::Options options;
        // The caps lie between the sizes in the rows: 3000 < 4096 < 20000 < 65536 < 200000.
        options.standard.maxBodyBytes = 4096;
        options.catalogue.maxBodyBytes = 65536;
        ApiClient api(m_server->baseUrl(), fixedToken(std::nullopt), options);
        // Both kinds request the same path, so it is this argument that selects the cap, not the
        // address.
        const auto transfer = catalogue ? ApiClient::Transfer::Catalogue : ApiClient::Transfer::Standard;
        if (accepted) {
            QCOMPARE(int(test::await(api.get(QStringLiteral("/connector/api/product"), {}, transfer)).body.get<std::string>().size()),
                     size - 2);
            return;
        }
        const HttpError e = failureOf(api.get(QStringLiteral("/connector/api/product"), {}, transfer));
        QCOMPARE(e.status(), 0);
        QVERIFY2(e.description().contains(QLatin1String("larger than")), qPrintable(e.description()));
    }

    // A server that sends a byte now and then never trips the no-progress time-out; the
    // overall deadline of the kind of request ends it.
    void deadlineEndsATrickledAnswer_data()
    {
        QTest::addColumn<bool>("catalogue");
        QTest::newRow("standard request") << false;
        QTest::newRow("catalogue download") << true;
    }
    void deadlineEndsATrickledAnswer()
    {
        QFETCH(bool, catalogue);
        // A byte arrives every 50 ms, about twelve of them before the short deadline of 600 ms is
        // over.
        TricklingServer server(std::chrono::milliseconds(50));
        ApiClient::Options options;
        const std::chrono::milliseconds shortDeadline(600);
        const std::chrono::milliseconds longDeadline(600000);
        // The kind under test gets the short deadline and the other kind gets ten minutes. If the
        // client took the wrong one, the request would run past the 10 second bound checked at the
        // end.
        options.standard.deadline = catalogue ? longDeadline : shortDeadline;
        options.catalogue.deadline = catalogue ? shortDeadline : longDeadline;
        ApiClient api(server.baseUrl(), fixedToken(std::nullopt), options);
        QElapsedTimer clock;
        clock.start();
        const HttpError e = failureOf(api.get(QStringLiteral("/connector/api/product"), {},
                                              catalogue ? ApiClient::Transfer::Catalogue : ApiClient::Transfer::Standard));
        QCOMPARE(e.status(), 0);
        // The message is compared in full, including the conversion of 600 ms to 0.6 s.
        QCOMPARE(e.description(), QStringLiteral("The server did not finish answering within 0.6 s; the request was aborted"));
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    }

    // Creates a private certificate authority and a server certificate signed by it, then sends
    // the same request twice: once from a client that does not know the authority and once from
    // one that does.
    void certificatesAreVerified()
    {
        const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        if (openssl.isEmpty())
            QSKIP("openssl is not installed");
        QTemporaryDir dir;
        // Runs openssl inside the temporary directory, so the relative file names in the arguments
        // end up there. A run counts as successful if it finishes within 30 seconds with exit code
        // 0.
        auto run = [&](const QStringList &args) {
            QProcess p;
            p.setWorkingDirectory(dir.path());
            p.start(openssl, args);
            return p.waitForFinished(30000) && p.exitCode() == 0;
        };
        QFile ext(dir.filePath(QStringLiteral("san.ext")));
        QVERIFY(ext.open(QIODevice::WriteOnly));
        // The client connects by IP address, so the certificate must list that address as a
        // subject alternative name for the host check to pass.
        ext.write("subjectAltName=IP:127.0.0.1\n");
        // Closing writes the buffered text to disk, which has to happen before openssl reads the
        // file.
        ext.close();
        // The three commands depend on one another: the authority first, then the server's key and
        // signing request, then the certificate made from both. The option -nodes leaves the keys
        // unencrypted, so no command stops to ask for a passphrase.
        QVERIFY(run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
                     "-subj", "/CN=Test CA"}));
        QVERIFY(run({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr", "-subj",
                     "/CN=127.0.0.1"}));
        QVERIFY(run({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-out",
                     "server.pem", "-days", "2", "-extfile", "san.ext"}));
        auto read = [&](const QString &name) {
            QFile f(dir.filePath(name));
            // An unreadable file gives empty data and with it a null certificate or key, which the
            // check after loading reports.
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QSslCertificate ca(read(QStringLiteral("ca.pem")));
        const QSslCertificate cert(read(QStringLiteral("server.pem")));
        const QSslKey key(read(QStringLiteral("server.key")), QSsl::Rsa);
        QVERIFY(!ca.isNull() && !cert.isNull() && !key.isNull());

        // A second server just for this case, as the one made in init has not been given a
        // certificate.
        ScriptedServer tls;
        tls.useTls(cert, key);
        QVERIFY(tls.listen());
        tls.onJson("GET", "/connector/api/tax", 200, Json::array());

        ApiClient untrusting(tls.baseUrl(), fixedToken(std::nullopt));
        const HttpError refused = failureOf(untrusting.get(QStringLiteral("/connector/api/tax")));
        QCOMPARE(refused.status(), 0);
        // The count shows that the handshake failed before the HTTP request was sent, so nothing
        // of the request reached the server.
        QCOMPARE(tls.count("GET", "/connector/api/tax"), 0);

        ApiClient::Options options;
        // The sole difference from the refused client is this added authority, so the success that
        // follows is due to it and not to verification being off.
        options.extraCaCertificates = {ca};
        ApiClient trusting(tls.baseUrl(), fixedToken(std::nullopt), options);
        QCOMPARE(test::await(trusting.get(QStringLiteral("/connector/api/tax"))).status, 200);
        // One request in total, the trusting client's.
        QCOMPARE(tls.count("GET", "/connector/api/tax"), 1);
    }
};

// As the test class has Q_OBJECT and lives in a .cpp file, its moc output is included after it.
BRIMTEL_REGISTER_GUILESS_TEST(TestApiClient)
#include "tst_apiclient.moc"
