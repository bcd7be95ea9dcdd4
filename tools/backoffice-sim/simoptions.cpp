/*
 * Turns the argument list into a SimOptions. parse() first settles help, version and stray
 * arguments, then checks numbers and switches, and last the options that must or must not appear
 * together. Options left out stay as empty optionals, empty strings or the struct's defaults, so
 * the caller can tell them from given ones. Since parse() returns none for help as well as for
 * mistakes, isInfoRequest() looks at the raw arguments to tell the two apart.
 */
#include "simoptions.h"

#include <QCommandLineParser>

namespace sim {

std::optional<SimOptions> SimOptions::parse(const QStringList &arguments, QString *error)
{
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "A back-office server simulator for Brimtel Desktop POS: a demo shop over HTTP(S) on "
        "127.0.0.1, with an admin API for tests. See tools/backoffice-sim/README.md."));
    p.addHelpOption();
    p.addVersionOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port to listen on (0 picks a free one)."), QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("Load the shop from a JSON file instead of the demo shop."), QStringLiteral("FILE"));
    const QCommandLineOption cert(QStringLiteral("tls-cert"), QStringLiteral("Serve HTTPS with this PEM certificate (chain)."), QStringLiteral("C"));
    const QCommandLineOption key(QStringLiteral("tls-key"), QStringLiteral("The PEM private key of --tls-cert."), QStringLiteral("K"));
    const QCommandLineOption ttl(QStringLiteral("token-ttl"), QStringLiteral("Access token lifetime in seconds (default 3600)."), QStringLiteral("SECONDS"));
    const QCommandLineOption admin(QStringLiteral("admin-key"), QStringLiteral("Key of the admin API (default: $BRIMTEL_SIM_ADMIN_KEY, else a random key printed on stderr)."), QStringLiteral("KEY"));
    const QCommandLineOption products(QStringLiteral("products"), QStringLiteral("Size of the demo catalogue (default 300)."), QStringLiteral("N"));
    const QCommandLineOption variable(QStringLiteral("variable-products"), QStringLiteral("How many demo products are variable (default 40, or a fifth of --products)."), QStringLiteral("M"));
    const QCommandLineOption perPage(QStringLiteral("default-per-page"), QStringLiteral("Page size of lists asked without per_page (default 0: everything)."), QStringLiteral("N"));
    const QCommandLineOption shape(QStringLiteral("business-shape"), QStringLiteral("business-details answer: data, wrapped or bare (default data)."), QStringLiteral("SHAPE"));
    const QCommandLineOption lookup(QStringLiteral("sell-lookup"), QStringLiteral("Looked-up sales: echo or server (default echo)."), QStringLiteral("STYLE"));
    const QCommandLineOption validators(QStringLiteral("validators"), QStringLiteral("ETag and Last-Modified on GET answers, 304 to matching conditional requests: on or off (default on)."), QStringLiteral("on|off"));
    const QCommandLineOption gzip(QStringLiteral("gzip"), QStringLiteral("gzip JSON answers for clients that accept it: on or off (default on)."), QStringLiteral("on|off"));
    const QCommandLineOption stock(QStringLiteral("stock-follows-sales"), QStringLiteral("Accepted sales lower the stock, voids and returns raise it: on or off (default on)."), QStringLiteral("on|off"));
    // Options declared without a value name, like this one, are plain flags: they are read with
    // isSet(), not value().
    const QCommandLineOption dump(QStringLiteral("dump-demo-data"), QStringLiteral("Print the demo shop in the --data format and exit."));
    const QCommandLineOption idOffset(QStringLiteral("id-offset"), QStringLiteral("Start the ids of recorded sales, lines, payments and registers N higher (a server back after a stop counts on)."), QStringLiteral("N"));
    const QCommandLineOption stdinClose(QStringLiteral("exit-on-stdin-close"), QStringLiteral("Exit when standard input closes (for test harnesses)."));
    const QCommandLineOption verbose(QStringLiteral("verbose"), QStringLiteral("Log every request on stderr."));
    p.addOptions({port, data, cert, key, ttl, admin, products, variable, perPage, shape, lookup, validators, gzip, stock, idOffset, dump, stdinClose, verbose});
    // parse() only reports a mistake, where process() would print it and end the program. That is
    // also why help and version are answered by hand below.
    if (!p.parse(arguments)) {
        *error = p.errorText();
        return std::nullopt;
    }
    if (p.isSet(QStringLiteral("help")) || p.isSet(QStringLiteral("help-all"))) {
        *error = p.helpText();
        return std::nullopt;
    }
    if (p.isSet(QStringLiteral("version"))) {
        *error = QStringLiteral("brimtel-backoffice-sim %1\n").arg(QStringLiteral(BRIMTEL_VERSION));
        return std::nullopt;
    }
    // No option reads a bare word, so one is refused rather than ignored; a forgotten "--" would
    // otherwise pass unnoticed.
    if (!p.positionalArguments().isEmpty()) {
        *error = QStringLiteral("unexpected argument: ") + p.positionalArguments().first();
        return std::nullopt;
    }

    SimOptions o;
    // Cleared by the two helpers below, which report a bad value but carry on. Parsing stops at
    // the check after the last switch, so with several bad values `error` holds the last one
    // found.
    bool ok = true;
    // Returns the number even when it is out of range; the caller may store it because `ok` then
    // discards the whole object. "--port 70000" gives "--port must be a whole number from 0 to
    // 65535".
    auto number = [&](const QCommandLineOption &opt, qint64 min, qint64 max) -> qint64 {
        bool good = false;
        const qint64 n = p.value(opt).toLongLong(&good);
        if (!good || n < min || n > max) {
            *error = QStringLiteral("--%1 must be a whole number from %2 to %3").arg(opt.names().first()).arg(min).arg(max);
            ok = false;
        }
        return n;
    };
    // Read without isSet() because the option has the default "0", which passes the range check.
    // The numeric options below have no default, so reading them when absent would be reported as
    // an error.
    o.port = static_cast<quint16>(number(port, 0, 65535));
    // The upper limit is 100 years, 3153600000 seconds. That is more than a 32-bit int holds,
    // hence the LL on the first factor.
    if (p.isSet(ttl))
        o.tokenTtl = number(ttl, 1, 100LL * 365 * 24 * 3600);
    if (p.isSet(products))
        o.products = static_cast<int>(number(products, 0, 1000000));
    if (p.isSet(variable))
        o.variableProducts = static_cast<int>(number(variable, 0, 1000000));
    if (p.isSet(perPage))
        o.defaultPerPage = static_cast<int>(number(perPage, 0, 1000000));
    if (p.isSet(idOffset))
        o.idOffset = number(idOffset, 0, 1000000000);
    // Three outcomes: none when the option is absent, so that the configured default can stand,
    // else true or false. A bad value also returns false, but only after clearing `ok`.
    auto onOff = [&](const QCommandLineOption &opt) -> std::optional<bool> {
        if (!p.isSet(opt))
            return std::nullopt;
        const QString v = p.value(opt);
        // The comparison is exact, so "ON" or "true" is refused.
        if (v != u"on" && v != u"off") {
            *error = QStringLiteral("--%1 must be on or off").arg(opt.names().first());
            ok = false;
        }
        return v == u"on";
    };
    o.validators = onOff(validators);
    o.gzip = onOff(gzip);
    o.stockFollowsSales = onOff(stock);
    if (!ok)
        return std::nullopt;
    o.dataFile = p.value(data);
    o.tlsCert = p.value(cert);
    o.tlsKey = p.value(key);
    // True when exactly one of the two is given; both or neither is fine.
    if (o.tlsCert.isEmpty() != o.tlsKey.isEmpty()) {
        *error = QStringLiteral("--tls-cert and --tls-key go together");
        return std::nullopt;
    }
    // Tests isSet() rather than the values, so even "--products 0" beside --data is refused.
    if (!o.dataFile.isEmpty() && (p.isSet(products) || p.isSet(variable))) {
        *error = QStringLiteral("--products and --variable-products size the demo shop; they do not apply to --data");
        return std::nullopt;
    }
    // These three are passed on as typed, or empty when absent. The shape and lookup names are not
    // checked here, and the fallbacks that the help text gives for the key are not applied here.
    o.adminKey = p.value(admin);
    o.businessShape = p.value(shape);
    o.sellLookup = p.value(lookup);
    o.dumpDemoData = p.isSet(dump);
    o.exitOnStdinClose = p.isSet(stdinClose);
    o.verbose = p.isSet(verbose);
    return o;
}

bool SimOptions::isInfoRequest(const QStringList &arguments)
{
    static const QStringList info{QStringLiteral("--help"), QStringLiteral("-h"), QStringLiteral("--help-all"),
                                  QStringLiteral("--version"), QStringLiteral("-v")};
    // Skips the program name. The min() keeps the start within an empty list, where begin() + 1
    // would lie past the end.
    return std::any_of(arguments.begin() + std::min<qsizetype>(1, arguments.size()), arguments.end(),
                       [](const QString &a) { return info.contains(a); });
}

} // namespace sim
