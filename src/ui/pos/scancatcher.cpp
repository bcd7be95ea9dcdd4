#include "scancatcher.h"

#include <QCoreApplication>
#include <QKeyEvent>

ScanCatcher::ScanCatcher(QObject *parent) : QObject(parent)
{
    m_elapsed.start();
    m_now = [this] { return m_elapsed.elapsed(); };
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, &ScanCatcher::release);
    setMaxGapMs(m_maxGapMs);
}

ScanCatcher::~ScanCatcher()
{
    setWindow(nullptr);
}

void ScanCatcher::setWindow(QObject *window)
{
    if (m_window == window)
        return;
    release();
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
}

void ScanCatcher::setEnabled(bool enabled)
{
    if (!enabled)
        release();
    m_enabled = enabled;
}

void ScanCatcher::setMaxGapMs(int milliseconds)
{
    m_maxGapMs = milliseconds;
    // Some slack over the gap: a late timer only delays a person's key, an early one would
    // split a scan whose keys wait in the queue.
    m_timeout.setInterval(milliseconds + 40);
}

qint64 ScanCatcher::timeOf(const QKeyEvent *event) const
{
    return event->timestamp() != 0 ? qint64(event->timestamp()) : m_now();
}

bool ScanCatcher::isCodeKey(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers other = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    return !event->isAutoRepeat() && other == Qt::NoModifier && event->text().size() == 1 && event->text().at(0).isPrint();
}

bool ScanCatcher::isEndKey(const QKeyEvent *event)
{
    const int key = event->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab || event->text() == u"\n"
        || event->text() == u"\r";
}

void ScanCatcher::hold(const QKeyEvent *event)
{
    m_held.append({event->type() == QEvent::KeyPress, event->key(), event->modifiers(), event->text(),
                   event->nativeScanCode(), event->nativeVirtualKey(), event->nativeModifiers()});
}

void ScanCatcher::release()
{
    m_timeout.stop();
    const QList<HeldKey> keys = std::exchange(m_held, {});
    m_code.clear();
    if (keys.isEmpty() || !m_window)
        return;
    // Handed to the window as if they came now: the focused control gets them in order.
    m_replaying = true;
    for (const HeldKey &k : keys) {
        QKeyEvent event(k.press ? QEvent::KeyPress : QEvent::KeyRelease, k.key, k.modifiers, k.nativeScanCode,
                        k.nativeVirtualKey, k.nativeModifiers, k.text);
        QCoreApplication::sendEvent(m_window, &event);
    }
    m_replaying = false;
}

bool ScanCatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && !m_replaying && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease))
        return onKey(static_cast<QKeyEvent *>(event));
    return QObject::eventFilter(watched, event);
}

bool ScanCatcher::onKey(QKeyEvent *event)
{
    if (!m_enabled)
        return false;
    // A scanner types capitals as a keyboard does, with Shift around them: modifier keys alone
    // neither end a burst nor count in it.
    switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
        return false;
    default:
        break;
    }
    const bool press = event->type() == QEvent::KeyPress;
    if (!press) {
        if (m_swallowRelease && event->key() == m_swallowRelease) {
            m_swallowRelease = 0;
            return true;
        }
        // The release of a held key stays with its press.
        if (!m_held.isEmpty() && isCodeKey(event)) {
            hold(event);
            return true;
        }
        return false;
    }

    const qint64 at = timeOf(event);
    const bool inTime = !m_code.isEmpty() && at - m_lastAt <= m_maxGapMs;
    if (!m_code.isEmpty() && !inTime)
        release(); // a pause: what was held was typed by a person

    if (isCodeKey(event)) {
        hold(event);
        m_code += event->text();
        m_lastAt = at;
        m_timeout.start();
        return true;
    }
    if (isEndKey(event) && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && inTime && m_code.size() >= m_minLength) {
        const QString code = m_code;
        m_timeout.stop();
        m_held.clear();
        m_code.clear();
        m_swallowRelease = event->key();
        emit scanned(code);
        return true;
    }
    // Any other key: what was held goes first, then this key as usual.
    release();
    return false;
}
