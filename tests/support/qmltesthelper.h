#pragma once

#include <QList>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <memory>

// Loads QML from the Brimtel module (or a file) into an offscreen window and drives it like a
// person would: find items by objectName, click at their centre, type into fields, wait, and
// save screenshots into BRIMTEL_SCREENSHOT_DIR (a temporary folder by default).
namespace test {

class QmlTestHelper
{
public:
    QmlTestHelper();
    ~QmlTestHelper();
    QmlTestHelper(const QmlTestHelper &) = delete;
    QmlTestHelper &operator=(const QmlTestHelper &) = delete;

    QQmlEngine &engine() { return *m_engine; }

    // Each returns the root object, or nullptr when creation failed (errors() says why).
    // An Item root is put into a window of windowSize (an invalid size: the item's own size);
    // a Window root is used as it is.
    QObject *create(const QString &typeName, const QVariantMap &properties = {},
                    QSize windowSize = QSize(800, 600));
    QObject *createFromData(const QByteArray &qml, const QVariantMap &properties = {},
                            QSize windowSize = QSize(800, 600));
    QObject *load(const QUrl &url, const QVariantMap &properties = {},
                  QSize windowSize = QSize(800, 600));

    QObject *root() const { return m_root; }
    QQuickWindow *window() const { return m_window; }
    // Creation errors and every QML warning seen since construction.
    QStringList errors() const { return m_errors; }
    QStringList warnings() const { return m_warnings; }
    void clearWarnings() { m_warnings.clear(); }

    // The first object named objectName under the window (items, popups and their content)
    // or under the root; nullptr when none.
    QObject *find(const QString &objectName) const;
    QQuickItem *item(const QString &objectName) const;
    template <class T>
    T *find(const QString &objectName) const { return qobject_cast<T *>(find(objectName)); }
    QList<QObject *> findAll(const QString &objectName) const;

    // Whether the item and all its ancestors are visible, with a non-empty size.
    static bool isShown(const QQuickItem *item);
    // The item's Accessible.name as QML sees it.
    static QString accessibleName(QQuickItem *item);

    // Left click at the item's centre. False when it is missing or not shown.
    bool click(QQuickItem *item);
    bool click(const QString &objectName) { return click(item(objectName)); }
    // Gives the first text input at or under the item the focus and types text into it.
    bool typeText(QQuickItem *item, const QString &text);
    bool typeText(const QString &objectName, const QString &text) { return typeText(item(objectName), text); }
    // As typeText, over what the input held (selected and erased by keys first, as a person would).
    bool retypeText(const QString &objectName, const QString &text);
    void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Turns the mouse wheel over the item's centre by notches (negative: towards the user, which
    // scrolls content up). False when it is missing or not shown.
    bool wheel(QQuickItem *item, int notches);

    // Runs the event loop until condition holds or timeoutMs passes.
    static bool waitFor(const std::function<bool()> &condition, int timeoutMs = 5000);
    // Lets pending bindings, animations and a frame settle.
    void settle(int ms = 50);

    // Saves the window as <dir>/<name>.png and returns the file path (empty on failure).
    QString screenshot(const QString &name);
    static QString screenshotDir();

private:
    QObject *finish(QQmlComponent &component, const QVariantMap &properties, QSize windowSize);
    void collect(QObject *object, const QString &objectName, QList<QObject *> &out, bool firstOnly) const;
    void reset();

    std::unique_ptr<QQmlEngine> m_engine;
    QPointer<QObject> m_root;
    QPointer<QQuickWindow> m_window;
    std::unique_ptr<QQuickWindow> m_ownWindow;
    QStringList m_errors;
    QStringList m_warnings;
};

} // namespace test
