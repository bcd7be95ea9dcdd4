/*
 * Drives the customer display in process and checks what its scene really shows. Apart from the
 * invalid-arguments window, a test builds a ShownDisplay from launch JSON, waits until the window
 * is exposed, passes cart snapshots through the model's updateCart call, then reads items back by
 * object name or samples pixels of a grabbed frame. Carousel tests first start a small HTTP server
 * and hand its base URL to the display before it starts. Delegates, pictures and page slides
 * arrive later than the call that causes them, so those checks poll.
 */
#include "display/customerdisplayapp.h"
#include "display/customerdisplaymodel.h"

#include <QBuffer>
#include <QHttpServer>
#include <QImage>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using nlohmann::ordered_json;

// The customer display screen drawn offscreen, fed like the terminal feeds it.
namespace {

// Image.status values.
constexpr int imageReady = 1;
constexpr int imageError = 3;

// A picture server on 127.0.0.1: every name gives a picture of one colour, except "missing".
class PictureServer
{
public:
    PictureServer()
    {
        m_server.route("/public/uploads/carousel_images/<arg>", [](const QString &name) {
            const QHash<QString, QColor> colours = {{"red.png", QColor(220, 40, 40)},
                                                    {"green.png", QColor(40, 180, 60)},
                                                    {"blue.png", QColor(40, 60, 220)}};
            // A name outside the table gets a 404, which turns the Image that asked for it to its
            // error status; missing.png is just one such name.
            if (!colours.contains(name))
                return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound);
            // Wider than the area, so covering it means cropping the sides.
            QImage image(1600, 900, QImage::Format_RGB32);
            image.fill(colours[name]);
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            return QHttpServerResponse("image/png", png);
        });
        // Port 0 asks the system for a free port, so parallel runs do not collide. listen()
        // returns the port it got, or 0 on failure, which ok() turns into false.
        m_port = m_server.listen(QHostAddress::LocalHost, 0);
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    bool ok() const { return m_port != 0; }

private:
    QHttpServer m_server;
    quint16 m_port = 0;
};

// Finds an item by name through the visual tree, which also holds the views' delegates.
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    const auto children = root->childItems();
    // Depth first, and the first match wins. Names such as lineName repeat in the cart lines, so
    // tests search for them from cartLine0 or cartLine1 rather than from the window.
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// One running display with its window. The app is a member, so the window and the model last as
// long as this object. Items are looked up anew at every call, which finds delegates created since
// the last one.
struct ShownDisplay
{
    explicit ShownDisplay(const QString &launchMap, const QString &base = {})
        : app(QStringLiteral("1"), ordered_json::parse(launchMap.toStdString()))
    {
        app.setImageBaseUrl(base);
        if (!app.start())
            return;
        window()->resize(1280, 800);
        window()->show();
    }
    QQuickWindow *window() const { return app.window(); }
    CustomerDisplayModel *model() const { return app.model(); }
    QQuickItem *item(const QString &name) const
    {
        return window() ? findItem(window()->contentItem(), name) : nullptr;
    }
    QString text(const QString &name) const { return item(name) ? item(name)->property("text").toString() : QString(); }
    // isVisible() also takes the parents into account, so an item in a hidden container counts as
    // hidden. A name that is not found counts as hidden as well.
    bool shows(const QString &name) const { return item(name) && item(name)->isVisible(); }
    // A refused call fails the test, but QVERIFY returns from feed() alone: the caller's next
    // lines still run.
    void feed(const QString &snapshot) { QVERIFY(model()->handleCall(QStringLiteral("updateCart"), snapshot)); }
    QImage grab() const { return window()->grabWindow(); }

    CustomerDisplayApp app;
};

void screenshot(const QImage &image, const QString &name)
{
    // Without the variable nothing is written. Set to /tmp/shots, the name cart gives
    // /tmp/shots/display-cart.png; the result of the save is not checked.
    const QString dir = qEnvironmentVariable("BRIMTEL_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        image.save(dir + QStringLiteral("/display-%1.png").arg(name));
}

// Compares channel by channel with some room for scaling and rounding. Against (220, 40, 40) a
// pixel of (200, 50, 45) passes with differences of 20, 10 and 5, while the server's green is 180
// off in red alone.
bool nearColour(QRgb pixel, QColor want)
{
    return qAbs(qRed(pixel) - want.red()) < 24 && qAbs(qGreen(pixel) - want.green()) < 24
           && qAbs(qBlue(pixel) - want.blue()) < 24;
}

// Whether some pixel of the item is clearly red.
bool drawnInRed(const QImage &frame, QQuickItem *item)
{
    const QRectF r = item->mapRectToScene(item->boundingRect());
    for (int y = int(r.top()); y < int(r.bottom()); ++y) {
        for (int x = int(r.left()); x < int(r.right()); ++x) {
            const QRgb p = frame.pixel(x, y);
            // Red has to lead both other channels by more than 60: (200, 60, 60) passes, while
            // grey or white, having equal channels, does not.
            if (qRed(p) > qGreen(p) + 60 && qRed(p) > qBlue(p) + 60)
                return true;
        }
    }
    return false;
}

// The sums agree: 150 + 1,350 + 1,200 is 2,700, and less 12.50 plus 135 that is 2,822.50. Amounts
// travel as strings, and lines with a null variation stand beside a filled one so both layouts are
// covered.
const QString fullCart = QStringLiteral(
    R"({"items":[)"
    R"({"product_name":"Golden Penny Semovita 1kg","variation":null,"quantity":2,"unit_price":"75.00","subtotal":"150.00"},)"
    R"({"product_name":"Peak Milk Tin","variation":"400 g","quantity":3,"unit_price":"450.00","subtotal":"1350.00"},)"
    R"({"product_name":"Indomie Chicken 70g","variation":null,"quantity":10,"unit_price":"120.00","subtotal":"1200.00"}],)"
    R"("subtotal":"2700.00","discount":"12.50","tax":"135.00","total":"2822.50","balance":"0.00"})");

} // namespace

class TestCustomerDisplayScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void withoutPicturesTheWelcomeShowsAndNoTimerRuns()
    {
        ShownDisplay d(R"({"business_name":"Ada Stores","currency":"₦","carousel_images":[]})");
        QVERIFY(d.window());
        QVERIFY(QTest::qWaitForWindowExposed(d.window()));

        QCOMPARE(d.window()->title(), QStringLiteral("Customer Display"));
        QVERIFY(d.shows("welcome"));
        QCOMPARE(d.text("welcomeText"), QStringLiteral("Welcome to Ada Stores"));
        QVERIFY(!d.shows("carouselView"));
        QVERIFY(!d.model()->carouselRunning());
        QCOMPARE(d.text("businessName"), QStringLiteral("Ada Stores"));

        // Nothing arrived yet: an empty cart and a zero total.
        QVERIFY(d.shows("emptyCartText"));
        QCOMPARE(d.text("emptyCartText"), QStringLiteral("Shopping Cart is Empty"));
        QCOMPARE(d.text("totalAmount"), QStringLiteral("₦ 0.00"));
        QVERIFY(!d.shows("discountRow"));
        QVERIFY(!d.shows("taxRow"));
        screenshot(d.grab(), "welcome");
    }

    void missingBusinessNameShowsTheDefault()
    {
        ShownDisplay d(R"({})");
        QVERIFY(QTest::qWaitForWindowExposed(d.window()));
        QCOMPARE(d.text("businessName"), QStringLiteral("BRIMTEL POS"));
        QCOMPARE(d.text("welcomeText"), QStringLiteral("Welcome to BRIMTEL POS"));
        // The total is taken from the snapshot and not added up: there are no items, yet 3.00 is
        // shown.
        d.feed(R"({"items":[],"total":"3.00"})");
        QCOMPARE(d.text("totalAmount"), QStringLiteral("₦ 3.00"));
    }

    void cartLinesAndTotals()
    {
        ShownDisplay d(R"({"business_name":"Ada Stores","currency":"₦"})");
        QVERIFY(QTest::qWaitForWindowExposed(d.window()));
        d.feed(fullCart);
        // The list creates its delegates after the feed; once the third line exists the first two
        // can be read.
        QTRY_VERIFY(d.item("cartLine2"));

        QVERIFY(!d.shows("emptyCart"));
        QCOMPARE(findItem(d.item("cartLine0"), "lineName")->property("text").toString(),
                 QStringLiteral("Golden Penny Semovita 1kg"));
        // A line without a variation shows only its name and its quantity line.
        QVERIFY(!findItem(d.item("cartLine0"), "lineVariation")->isVisible());
        QCOMPARE(findItem(d.item("cartLine0"), "lineQuantity")->property("text").toString(),
                 QStringLiteral("Qty: 2 x ₦ 75.00"));
        QCOMPARE(findItem(d.item("cartLine0"), "lineSubtotal")->property("text").toString(),
                 QStringLiteral("₦ 150.00"));
        auto *variation = findItem(d.item("cartLine1"), "lineVariation");
        QVERIFY(variation->isVisible());
        QCOMPARE(variation->property("text").toString(), QStringLiteral("400 g"));

        QCOMPARE(d.text("subtotalRowAmount"), QStringLiteral("₦ 2,700.00"));
        QVERIFY(d.shows("taxRow"));
        QCOMPARE(d.text("taxRowAmount"), QStringLiteral("₦ 135.00"));
        QCOMPARE(d.text("totalAmount"), QStringLiteral("₦ 2,822.50"));
        screenshot(d.grab(), "cart");
    }

    void discountRow_data()
    {
        QTest::addColumn<QString>("discount");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("text");
        // The discount column holds raw JSON, quotes included, so a row can also pass a bare null.
        // An empty text leaves the member out altogether.
        QTest::newRow("zero is hidden") << R"("0.00")" << false << "";
        QTest::newRow("missing is hidden") << "" << false << "";
        QTest::newRow("null is hidden") << "null" << false << "";
        QTest::newRow("12.50 in red") << R"("12.50")" << true << "-₦ 12.50";
    }

    void discountRow()
    {
        QFETCH(QString, discount);
        QFETCH(bool, shown);
        QFETCH(QString, text);
        ShownDisplay d(R"({"business_name":"Ada Stores"})");
        QVERIFY(QTest::qWaitForWindowExposed(d.window()));
        // For 12.50 this gives the member with its trailing comma, which fits right before
        // subtotal; for an empty text it gives nothing, and the object stays valid JSON either
        // way.
        const QString member = discount.isEmpty() ? QString() : QStringLiteral(R"("discount":%1,)").arg(discount);
        d.feed(QStringLiteral(R"({"items":[{"product_name":"Rice","quantity":1,"unit_price":"50.00","subtotal":"50.00"}],)"
                              R"(%1"subtotal":"50.00","total":"37.50"})").arg(member));

        QCOMPARE(d.shows("discountRow"), shown);
        if (!shown)
            return;
        QCOMPARE(d.text("discountRowAmount"), text);
        // Polled, as the colour counts only once it has been drawn into a frame. The subtotal is
        // the control: it shows that an ordinary amount does not pass as red.
        QTRY_VERIFY(drawnInRed(d.grab(), d.item("discountRowAmount")));
        QVERIFY(!drawnInRed(d.grab(), d.item("subtotalRowAmount")));
    }

    void emptyItemsShowTheEmptyCartWithItsTotals()
    {
        ShownDisplay d(R"({"business_name":"Ada Stores"})");
        QVERIFY(QTest::qWaitForWindowExposed(d.window()));
        d.feed(fullCart);
        QTRY_VERIFY(d.shows("cartList"));

        d.feed(R"({"items":[],"subtotal":"0.00","discount":"0.00","tax":"5.00","total":"5.00","balance":"0.00"})");
        QVERIFY(d.shows("emptyCartText"));
        QVERIFY(!d.shows("cartList"));
        QVERIFY(d.shows("taxRow"));
        QCOMPARE(d.text("totalAmount"), QStringLiteral("₦ 5.00"));
        screenshot(d.grab(), "empty-cart");
    }

    void longCartScrollsToItsNewestLine()
    {
        ShownDisplay d(R"({"business_name":"Ada Stores"})");
        QVERIFY(QTest::qWaitForWindowExposed(d.window()));
        QStringList lines;
        for (int i = 1; i <= 30; ++i)
            lines << QStringLiteral(R"({"product_name":"Item %1","variation":null,"quantity":1,"unit_price":"1.00","subtotal":"1.00"})").arg(i);
        d.feed(QStringLiteral(R"({"items":[%1],"subtotal":"30.00","total":"30.00"})").arg(lines.join(',')));

        QQuickItem *list = d.item("cartList");
        // A list that fits its view is at its end from the start, so the content has to outgrow
        // the view before atYEnd means anything.
        QTRY_VERIFY(list->property("contentHeight").toReal() > list->height());
        QTRY_VERIFY(list->property("atYEnd").toBool());
        screenshot(d.grab(), "long-cart");
    }

    void threePicturesCycle()
    {
        // Declared before the display, so it is destroyed after it and can answer for as long as
        // the display asks.
        PictureServer server;
        QVERIFY(server.ok());
        ShownDisplay d(R"({"business_name":"Ada Stores","carousel_images":["red.png","green.png","blue.png"]})",
                  server.baseUrl());
        QVERIFY(QTest::qWaitForWindowExposed(d.window()));
        QVERIFY(d.shows("carouselView"));
        QVERIFY(!d.shows("welcome"));
        QVERIFY(d.model()->carouselRunning());
        QCOMPARE(d.model()->carouselInterval(), 5000);

        const QQuickItem *view = d.item("carouselView");
        // Measured in the view but used on a frame of the whole window, so the view has to cover
        // that point of the window.
        const QPoint centre(int(view->width() / 2), int(view->height() / 2));
        const QList<QColor> colours = {QColor(220, 40, 40), QColor(40, 180, 60), QColor(40, 60, 220)};
        for (int page = 0; page < 3; ++page)
            QTRY_COMPARE(d.item(QStringLiteral("carouselPage%1").arg(page))->property("status").toInt(), imageReady);
        QVERIFY(nearColour(d.grab().pixel(centre), colours[0]));
        screenshot(d.grab(), "carousel");

        // Ticks of the carousel (driven here rather than waited for): pages 2, 3, 1, 2.
        for (int expected : {1, 2, 0, 1}) {
            // The model changes its page at once and the view slides after it, hence one plain
            // comparison and two polled ones. Page 2 rests at twice the view's width, and from
            // there the next tick wraps to 0.
            d.model()->advanceCarousel();
            QCOMPARE(d.model()->currentPage(), expected);
            QTRY_COMPARE(view->property("contentX").toReal(), expected * view->width());
            QTRY_VERIFY(nearColour(d.grab().pixel(centre), colours[expected]));
        }
    }

    void brokenPictureShowsItsBoxAndTheCarouselGoesOn()
    {
        PictureServer server;
        QVERIFY(server.ok());
        ShownDisplay d(R"({"carousel_images":["red.png","missing.png"]})", server.baseUrl());
        QVERIFY(QTest::qWaitForWindowExposed(d.window()));

        // The second name gets a 404 from the server. Waiting for the error status makes sure that
        // the box is judged after the load failed, not during it.
        QTRY_COMPARE(d.item("carouselPage1")->property("status").toInt(), imageError);
        d.model()->advanceCarousel();
        const QQuickItem *view = d.item("carouselView");
        QTRY_COMPARE(view->property("contentX").toReal(), view->width());
        QQuickItem *broken = findItem(d.item("carouselPage1"), "brokenPicture");
        QVERIFY(broken && broken->isVisible());
        screenshot(d.grab(), "broken-picture");

        d.model()->advanceCarousel();
        QCOMPARE(d.model()->currentPage(), 0);
        QTRY_COMPARE(view->property("contentX").toReal(), 0.0);
        QVERIFY(d.model()->carouselRunning());
    }

    void invalidArgumentsWindow()
    {
        // The engine owns the window it loaded, so it has to stay in scope until the last use of
        // window.
        const auto engine = CustomerDisplayApp::showInvalidArguments();
        QCOMPARE(engine->rootObjects().size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *text = findItem(window->contentItem(), "failureText");
        QCOMPARE(text->property("text").toString(),
                 QStringLiteral("Failed to initialize Customer Display. Invalid arguments."));
        // Centred, and the only thing there.
        const QRectF r = text->mapRectToScene(text->boundingRect());
        QVERIFY(qAbs(r.center().x() - window->width() / 2.0) < 2);
        QVERIFY(qAbs(r.center().y() - window->height() / 2.0) < 2);
        screenshot(window->grabWindow(), "invalid-arguments");
    }
};

BRIMTEL_REGISTER_TEST(TestCustomerDisplayScreen)
#include "tst_customerdisplayscreen.moc"
