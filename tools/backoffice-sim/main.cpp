// brimtel-backoffice-sim: a back-office server simulator for demos and tests. See README.md.
#include "demoshop.h"
#include "simcontext.h"
#include "simoptions.h"
#include "simserver.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <cstdio>
#include <unistd.h>

using namespace sim;

namespace {

// The 2 returned here becomes the exit status, as main returns it directly.
int fail(const QString &text)
{
    std::fprintf(stderr, "brimtel-backoffice-sim: %s\n", qPrintable(text));
    return 2;
}

// Builds the server's TLS settings from the certificate and key files. On failure it returns
// nothing and leaves the reason in error, which main prints.
std::optional<QSslConfiguration> tlsConfiguration(const SimOptions &o, QString *error)
{
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(o.tlsCert, QSsl::Pem);
    if (chain.isEmpty()) {
        *error = QStringLiteral("no PEM certificate in ") + o.tlsCert;
        return std::nullopt;
    }
    QFile keyFile(o.tlsKey);
    if (!keyFile.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read ") + o.tlsKey;
        return std::nullopt;
    }
    const QByteArray pem = keyFile.readAll();
    // The key's algorithm has to be named when reading it, so RSA is tried first and EC second on
    // the same bytes.
    QSslKey key(pem, QSsl::Rsa, QSsl::Pem);
    if (key.isNull())
        key = QSslKey(pem, QSsl::Ec, QSsl::Pem);
    if (key.isNull()) {
        *error = QStringLiteral("no unencrypted RSA or EC private key in ") + o.tlsKey;
        return std::nullopt;
    }
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificateChain(chain);
    config.setPrivateKey(key);
    config.setPeerVerifyMode(QSslSocket::VerifyNone); // clients are not asked for certificates
    return config;
}

// Loads the shop from the data file, or builds the demo shop when none is named. Exceptions thrown
// while building it become an error text, so callers have only an empty result to handle.
std::optional<Shop> loadShop(const SimOptions &o, QString *error)
{
    try {
        if (o.dataFile.isEmpty()) {
            const int products = o.products > 0 ? o.products : DemoShop::defaultProducts;
            // A negative count means none was given. Then 100 requested products give 20 variable
            // ones, a fifth, while no product count at all gives the defaults of 300 and 40. An
            // explicit 0 is kept.
            const int variable = o.variableProducts >= 0 ? o.variableProducts
                               : o.products > 0       ? o.products / 5
                                                      : DemoShop::defaultVariableProducts;
            return Shop::fromJson(DemoShop::build(products, variable));
        }
        QFile file(o.dataFile);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read ") + o.dataFile;
            return std::nullopt;
        }
        const QByteArray bytes = file.readAll();
        // The last argument turns parse exceptions off, so bad JSON arrives as a discarded value
        // and gets its own message.
        const Json data = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
        if (data.is_discarded()) {
            *error = o.dataFile + QStringLiteral(" is not JSON");
            return std::nullopt;
        }
        return Shop::fromJson(data);
    } catch (const std::exception &e) {
        *error = o.dataFile + QStringLiteral(": ") + QString::fromUtf8(e.what());
        return std::nullopt;
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("brimtel-backoffice-sim"));

    QString error;
    const auto options = SimOptions::parse(app.arguments(), &error);
    if (!options) {
        // Information requests also come back without options, their text being in error. It goes
        // to standard output with status 0 instead of being reported as a failure.
        if (SimOptions::isInfoRequest(app.arguments())) {
            std::fputs(qPrintable(error), stdout);
            return 0;
        }
        return fail(error);
    }
    const SimOptions &o = *options;

    if (o.dumpDemoData) {
        if (!o.dataFile.isEmpty())
            return fail(QStringLiteral("--dump-demo-data prints the built-in shop; leave out --data"));
        const auto shop = loadShop(o, &error);
        const std::string text = shop->toJson().dump(2);
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fputc('\n', stdout);
        return 0;
    }

    SimContext context;
    auto shop = loadShop(o, &error);
    if (!shop)
        return fail(error);
    // The copy must be made before the next line moves the shop away.
    context.initialShop = *shop;
    context.shop = std::move(*shop);
    try {
        // Only options that were actually given are put in, so settings nobody named are not
        // passed to apply.
        Json settings = Json::object();
        if (o.tokenTtl)
            settings["token_ttl"] = *o.tokenTtl;
        if (o.defaultPerPage)
            settings["default_per_page"] = *o.defaultPerPage;
        if (!o.businessShape.isEmpty())
            settings["business_shape"] = ss(o.businessShape);
        if (!o.sellLookup.isEmpty())
            settings["sell_lookup"] = ss(o.sellLookup);
        if (o.validators)
            settings["validators"] = *o.validators;
        if (o.gzip)
            settings["gzip"] = *o.gzip;
        if (o.stockFollowsSales)
            settings["stock_follows_sales"] = *o.stockFollowsSales;
        context.config.apply(settings);
    } catch (const std::exception &e) {
        return fail(QString::fromUtf8(e.what()));
    }
    // Taken after the options are applied, so the saved starting configuration includes them.
    context.initialConfig = context.config;
    context.ledger.setIdOffset(o.idOffset);

    QString adminKey = o.adminKey;
    // The option comes first, then the environment variable, and a random key is made only when
    // both are empty.
    if (adminKey.isEmpty())
        adminKey = qEnvironmentVariable("BRIMTEL_SIM_ADMIN_KEY");
    const bool generatedKey = adminKey.isEmpty();
    if (generatedKey)
        adminKey = QString::number(QRandomGenerator::system()->generate64(), 36)
            + QString::number(QRandomGenerator::system()->generate64(), 36);

    const bool tls = !o.tlsCert.isEmpty();
    SimServer server(context, adminKey, tls, o.verbose);
    if (tls) {
        const auto config = tlsConfiguration(o, &error);
        if (!config)
            return fail(error);
        // TLS is set up before listening starts, so a bad certificate or key ends the program
        // before the port is opened.
        server.sslSetup(*config);
    }
    // Port 0 as a result means failure. The returned port, not the requested one, goes into the
    // base URL and the LISTENING line.
    const quint16 port = server.listen(QHostAddress::LocalHost, o.port);
    if (port == 0)
        return fail(QStringLiteral("cannot listen on 127.0.0.1:%1").arg(o.port));

    const QString base = QStringLiteral("%1://127.0.0.1:%2").arg(tls ? QStringLiteral("https") : QStringLiteral("http")).arg(port);
    // The base URL is needed because cached product lists are keyed by it, so warming can only
    // happen once the port is known.
    server.warmCaches(base);

    // Declared outside the if so that the notifier lives until the event loop ends.
    std::unique_ptr<QSocketNotifier> stdinWatch;
    if (o.exitOnStdinClose) {
        // The harness holds our standard input; when it goes away, so do we (no orphans).
        stdinWatch = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(stdinWatch.get(), &QSocketNotifier::activated, &app, [&] {
            char buffer[256];
            // Input that does arrive is read and thrown away; 0 (closed) or an error stops the
            // program. A closed input stays readable, so the notifier is turned off to keep it
            // from firing again.
            if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
                stdinWatch->setEnabled(false);
                QCoreApplication::quit();
            }
        });
    }

    std::fprintf(stderr, "brimtel-backoffice-sim: serving %s on %s (%zu products)\n",
                 qPrintable(QString::fromStdString(context.shop.business.value("name", std::string("shop")))),
                 qPrintable(base), context.shop.products.size());
    // Printed only when generated, since nobody could know it otherwise.
    if (generatedKey)
        std::fprintf(stderr, "brimtel-backoffice-sim: admin key %s\n", qPrintable(adminKey));
    // Standard output carries just this line for a program waiting on the port; the messages above
    // go to standard error. The flush is needed because output to a pipe is buffered and would not
    // appear while the event loop runs.
    std::fprintf(stdout, "LISTENING %u\n", static_cast<unsigned>(port));
    std::fflush(stdout);
    return app.exec();
}
