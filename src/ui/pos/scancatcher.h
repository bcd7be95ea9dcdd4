#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>

class QKeyEvent;

// Tells a barcode scanner from a person at the keyboard, on the whole window: a burst of at
// least minLength printable keys, each within maxGapMs of the last, ending in Enter or Tab, is
// a scan. Its keys never reach the focused control; the code is given by scanned(). Keys that
// turn out not to be a scan are held back only until that is clear (the next key comes late, or
// a short timer runs out) and are then handed to the window in their order.
class ScanCatcher : public QObject
{
    Q_OBJECT
public:
    explicit ScanCatcher(QObject *parent = nullptr);
    ~ScanCatcher() override;

    // Watches the keys sent to this window (or any object keys are sent to; none: nothing).
    void setWindow(QObject *window);
    QObject *window() const { return m_window; }
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    void setMinLength(int keys) { m_minLength = keys; }
    void setMaxGapMs(int milliseconds);
    // When key events carry no time of their own (made by a program), this clock says when
    // they came, in milliseconds.
    void setClock(std::function<qint64()> now) { m_now = std::move(now); }

    // Hands the held keys on now.
    void release();

signals:
    void scanned(const QString &code);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct HeldKey
    {
        bool press;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        quint32 nativeScanCode;
        quint32 nativeVirtualKey;
        quint32 nativeModifiers;
    };

    bool onKey(QKeyEvent *event);
    qint64 timeOf(const QKeyEvent *event) const;
    static bool isCodeKey(const QKeyEvent *event);
    // Enter, Return or Tab; also a line feed, which some scanners (and X tools) send for Enter.
    static bool isEndKey(const QKeyEvent *event);
    void hold(const QKeyEvent *event);

    QPointer<QObject> m_window;
    bool m_enabled = false;
    int m_minLength = 4;
    int m_maxGapMs = 30;
    std::function<qint64()> m_now;
    QElapsedTimer m_elapsed;

    QList<HeldKey> m_held;
    QString m_code;
    qint64 m_lastAt = 0;
    int m_swallowRelease = 0; // the end key of a scan: its release is not handed on either
    bool m_replaying = false;
    QTimer m_timeout;
};
