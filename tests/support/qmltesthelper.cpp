/*
 * Builds a QML root object inside a real window and feeds that window synthetic mouse, key and
 * wheel events, so a test exercises the same delivery path as a user. The create and load calls
 * end in finish(), which drops the previous root, builds the new one in two phases and waits for
 * its window to be exposed and active. Lookups then walk the object tree from the window and the
 * root, and the input calls act on the items found. Input, lookups and screenshots depend on the
 * current window or root, so one has to be created first; errors and warnings accumulate across
 * roots.
 */
#include "support/qmltesthelper.h"

#include "controls/accessiblestate.h"

#include <QDir>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlError>
#include <QQmlExpression>
#include <QQuickStyle>
#include <QSet>
#include <QtMath>
#include <QTest>
#include <QWheelEvent>
#include <QGuiApplication>
#include <cstdlib>

namespace test {

QmlTestHelper::QmlTestHelper()
{
    // Qt Quick Controls fixes its style when its QML types are first loaded, so this has to
    // precede any component.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    m_engine = std::make_unique<QQmlEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    AccessibleState::install(); // as the program does
    QObject::connect(m_engine.get(), &QQmlEngine::warnings, m_engine.get(),
                     [this](const QList<QQmlError> &warnings) {
                         for (const QQmlError &w : warnings)
                             m_warnings.append(w.toString());
                     });
}

// A root is held by a non-owning pointer and an Item root is only visually parented to its window,
// so it must be deleted here, while the engine its bindings use is still alive.
QmlTestHelper::~QmlTestHelper()
{
    reset();
}

void QmlTestHelper::reset()
{
    // The window owns the root item through its content item; delete the root first so its
    // bindings never run against a half-destroyed window.
    if (m_root)
        delete m_root.data();
    m_ownWindow.reset();
    m_root = nullptr;
    m_window = nullptr;
}

QObject *QmlTestHelper::create(const QString &typeName, const QVariantMap &properties, QSize windowSize)
{
    const QByteArray qml = QByteArrayLiteral("import QtQuick\nimport Brimtel\n") + typeName.toUtf8()
        + QByteArrayLiteral(" {}\n");
    return createFromData(qml, properties, windowSize);
}

QObject *QmlTestHelper::createFromData(const QByteArray &qml, const QVariantMap &properties, QSize windowSize)
{
    QQmlComponent component(m_engine.get());
    // The invented address gives relative URLs in the inline text a base to resolve against.
    component.setData(qml, QUrl(QStringLiteral("qrc:/test/inline.qml")));
    return finish(component, properties, windowSize);
}

QObject *QmlTestHelper::load(const QUrl &url, const QVariantMap &properties, QSize windowSize)
{
    QQmlComponent component(m_engine.get(), url);
    return finish(component, properties, windowSize);
}

// Creation is split into beginCreate and completeCreate so that the initial properties and the
// window are in place before bindings settle and completion handlers run. The caller gets a
// borrowed pointer that dies at the next creation or with the helper.
QObject *QmlTestHelper::finish(QQmlComponent &component, const QVariantMap &properties, QSize windowSize)
{
    // The old root goes even when the new one then fails to build, so pointers kept from an
    // earlier creation are dangling from here on.
    reset();
    if (component.isLoading())
        waitFor([&] { return !component.isLoading(); });
    if (component.isError()) {
        for (const QQmlError &e : component.errors())
            m_errors.append(e.toString());
        return nullptr;
    }

    // Place the root in its window before it completes, so Component.onCompleted already sees
    // the window (the notice host climbs into the window's overlay there).
    QObject *object = component.beginCreate(m_engine->rootContext());
    if (!object) {
        for (const QQmlError &e : component.errors())
            m_errors.append(e.toString());
        return nullptr;
    }
    // Required properties must be given before completeCreate, which reports those still unset as
    // errors.
    component.setInitialProperties(object, properties);
    if (auto *window = qobject_cast<QQuickWindow *>(object)) {
        m_window = window;
    } else if (auto *item = qobject_cast<QQuickItem *>(object)) {
        m_ownWindow = std::make_unique<QQuickWindow>();
        // With an invalid windowSize the item's own size is not known yet, so 800x600 stands in
        // until completion.
        m_ownWindow->resize(windowSize.isValid() ? windowSize : QSize(800, 600));
        m_ownWindow->setColor(Qt::white);
        item->setParentItem(m_ownWindow->contentItem());
        m_window = m_ownWindow.get();
    }
    component.completeCreate();
    // Errors found at this stage are recorded, but the object is kept and returned; a non-null
    // result alone does not mean that errors() is empty.
    if (component.isError()) {
        for (const QQmlError &e : component.errors())
            m_errors.append(e.toString());
    }
    auto *item = qobject_cast<QQuickItem *>(object);
    if (m_ownWindow && item && !windowSize.isValid()) {
        // An explicit size wins over the implicit one, taken per dimension and rounded up so no
        // edge is cut: width 0 with implicitWidth 120.5 gives a window 121 wide.
        m_ownWindow->resize(qCeil(item->width() > 0 ? item->width() : item->implicitWidth()),
                            qCeil(item->height() > 0 ? item->height() : item->implicitHeight()));
    }
    m_root = object;

    // A root that is neither a window nor an item has no window; lookups still work from the root,
    // but clicks and typing return false.
    if (m_window) {
        m_window->show();
        m_window->requestActivate();
        if (!QTest::qWaitForWindowExposed(m_window))
            m_errors.append(QStringLiteral("window was not exposed"));
        // Offscreen windows activate at once; key typing needs an active window.
        if (!QTest::qWaitForWindowActive(m_window, 2000))
            m_errors.append(QStringLiteral("window did not become active"));
    }
    settle();
    return object;
}

// Breadth-first, so matches nearer the start come out first. An item is often both a QObject child
// and a visual child of the same parent; the seen set keeps it from being visited and reported
// twice.
void QmlTestHelper::collect(QObject *object, const QString &objectName, QList<QObject *> &out,
                            bool firstOnly) const
{
    // Walk object children and visual children alike: popups are QObject children of their
    // declarer while their content lives under the window's overlay.
    QList<QObject *> queue{object};
    QSet<QObject *> seen;
    while (!queue.isEmpty()) {
        QObject *o = queue.takeFirst();
        if (!o || seen.contains(o))
            continue;
        seen.insert(o);
        if (o->objectName() == objectName) {
            out.append(o);
            if (firstOnly)
                return;
        }
        for (QObject *child : o->children())
            queue.append(child);
        if (auto *item = qobject_cast<QQuickItem *>(o)) {
            for (QQuickItem *child : item->childItems())
                queue.append(child);
        }
    }
}

// With duplicate names, a match under the window's content item wins over one reachable only from
// the root.
QObject *QmlTestHelper::find(const QString &objectName) const
{
    QList<QObject *> found = findAll(objectName);
    return found.isEmpty() ? nullptr : found.first();
}

QList<QObject *> QmlTestHelper::findAll(const QString &objectName) const
{
    QList<QObject *> out;
    if (m_window)
        collect(m_window->contentItem(), objectName, out, false);
    if (m_root)
        collect(m_root, objectName, out, false);
    // A root reached both ways appears twice.
    QList<QObject *> unique;
    for (QObject *o : out)
        if (!unique.contains(o))
            unique.append(o);
    return unique;
}

// Skips non-visual objects of the same name, such as a Popup, which is a QObject but not a
// QQuickItem.
QQuickItem *QmlTestHelper::item(const QString &objectName) const
{
    for (QObject *o : findAll(objectName))
        if (auto *i = qobject_cast<QQuickItem *>(o))
            return i;
    return nullptr;
}

// Opacity is not inherited in the property value, so one transparent ancestor is only noticed by
// climbing the parents. Being covered or scrolled out of view is not considered.
bool QmlTestHelper::isShown(const QQuickItem *item)
{
    if (!item || item->width() <= 0 || item->height() <= 0)
        return false;
    for (const QQuickItem *i = item; i; i = i->parentItem())
        if (!i->isVisible() || i->opacity() <= 0)
            return false;
    return true;
}

// Accessible is an attached property, so it is read by evaluating an expression in the item's own
// QML context. Items without a context, as when made in C++, give an empty string.
QString QmlTestHelper::accessibleName(QQuickItem *item)
{
    if (!item)
        return {};
    QQmlContext *context = qmlContext(item);
    if (!context)
        return {};
    QQmlExpression expression(context, item, QStringLiteral("Accessible.name"));
    return expression.evaluate().toString();
}

bool QmlTestHelper::click(QQuickItem *item)
{
    if (!m_window || !isShown(item))
        return false;
    // The event goes to the window at this point, not to the item: a 100x40 item at scene position
    // (10, 20) is clicked at (60, 40), and whatever lies on top there receives it.
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(m_window.data(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    settle(20);
    return true;
}

bool QmlTestHelper::typeText(QQuickItem *item, const QString &text)
{
    if (!m_window || !item)
        return false;
    QQuickItem *input = nullptr;
    QList<QQuickItem *> queue{item};
    while (!queue.isEmpty() && !input) {
        QQuickItem *i = queue.takeFirst();
        // The classes are matched by name because their headers are private to Qt; inherits() also
        // accepts derived controls such as TextField.
        if (i->inherits("QQuickTextInput") || i->inherits("QQuickTextEdit"))
            input = i;
        else
            queue.append(i->childItems());
    }
    if (!input)
        return false;
    input->forceActiveFocus(Qt::MouseFocusReason);
    // Keys go to whichever item has active focus, so typing without it would put the text
    // somewhere else.
    if (!input->hasActiveFocus())
        return false;
    // QTest types strings into widgets only; a window gets one key event per character.
    for (const QChar ch : text) {
        // Qt's key codes for printable ASCII equal the upper-case character: 'a' becomes 0x41,
        // Qt::Key_A. For 'é' (0xC9 in upper case) the key is unknown, and the text sent along
        // carries the character.
        const ushort code = ch.toUpper().unicode();
        const Qt::Key key = code >= 0x20 && code < 0x7f ? Qt::Key(code) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, m_window.data(), key, QString(ch), Qt::NoModifier);
    }
    settle(20);
    return true;
}

bool QmlTestHelper::retypeText(const QString &objectName, const QString &text)
{
    // Typing an empty string only moves the focus to the input, which the select-all and erase
    // keys below rely on.
    if (!typeText(objectName, QString()))
        return false;
    pressKey(Qt::Key_A, Qt::ControlModifier);
    pressKey(Qt::Key_Backspace);
    return typeText(objectName, text);
}

void QmlTestHelper::pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    if (!m_window)
        return;
    QTest::keyClick(m_window.data(), key, modifiers);
    settle(20);
}

// Sends one event per notch, so -3 becomes three turns of -120 and 0 sends nothing yet returns
// true. Unlike click(), it does not settle afterwards; callers wait for the scrolling themselves.
bool QmlTestHelper::wheel(QQuickItem *item, int notches)
{
    if (!m_window || !isShown(item))
        return false;
    const QPointF local = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    const QPointF global = m_window->mapToGlobal(local);
    // Flickables ignore a turn stamped no later than the one before it.
    static ulong stamp = 0;
    for (int i = 0; i < std::abs(notches); ++i) {
        // One notch at a time, as a real wheel sends them.
        QWheelEvent event(local, global, QPoint(), QPoint(0, notches < 0 ? -120 : 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // The counter is shared by all helpers in the process, so stamps keep rising (50, 100,
        // 150) across calls and windows.
        stamp += 50;
        event.setTimestamp(stamp);
        QGuiApplication::sendEvent(m_window.data(), &event);
    }
    return true;
}

bool QmlTestHelper::waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

// Keeps processing events for the whole time given, with no early return; waitFor() suits cases
// where a condition can be tested.
void QmlTestHelper::settle(int ms)
{
    QTest::qWait(ms);
}

QString QmlTestHelper::screenshotDir()
{
    QString dir = qEnvironmentVariable("BRIMTEL_SCREENSHOT_DIR");
    if (dir.isEmpty())
        dir = QDir::temp().filePath(QStringLiteral("brimtel-screenshots"));
    // Creates missing parent folders too, and succeeds when the folder already exists.
    QDir().mkpath(dir);
    return dir;
}

QString QmlTestHelper::screenshot(const QString &name)
{
    if (!m_window)
        return {};
    settle(250); // let enter transitions finish
    const QImage image = m_window->grabWindow();
    if (image.isNull())
        return {};
    // The name comes without an extension; a second screenshot of the same name replaces the
    // first.
    const QString path = QDir(screenshotDir()).filePath(name + QStringLiteral(".png"));
    if (!image.save(path))
        return {};
    qInfo("screenshot: %s", qPrintable(path));
    return path;
}

} // namespace test
