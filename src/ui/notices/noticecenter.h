#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// The one place every screen and view-model reports to the user through. It holds the notice
// on show and times it out; the QML NoticeHost only draws what it holds. A new notice replaces
// the one on show at once: at the counter the latest message is the one that matters, and a
// queue would keep stale refusals on screen long after the cashier moved on.
class NoticeCenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool visible READ isVisible NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(Kind kind READ kind NOTIFY changed)
    Q_PROPERTY(int durationMs READ durationMs NOTIFY changed)
    Q_PROPERTY(int serial READ serial NOTIFY changed)
    Q_PROPERTY(qreal timeScale READ timeScale WRITE setTimeScale NOTIFY timeScaleChanged)

public:
    // Dark for success, red for refusals and errors, blue and green where a screen asks for them.
    enum Kind { Dark, Red, Blue, Green };
    Q_ENUM(Kind)

    static constexpr int defaultDurationMs = 4000;

    explicit NoticeCenter(QObject *parent = nullptr);

    bool isVisible() const { return m_visible; }
    QString text() const { return m_text; }
    Kind kind() const { return m_kind; }
    int durationMs() const { return m_durationMs; }
    int serial() const { return m_serial; }

    // Stretches or shortens every duration; tests use it to watch a 4 s notice expire quickly.
    qreal timeScale() const { return m_timeScale; }
    void setTimeScale(qreal scale);

    // Shows text for durationMs (the default when 0 or less). Empty text shows nothing.
    Q_INVOKABLE void show(const QString &text, NoticeCenter::Kind kind = Dark,
                          int durationMs = defaultDurationMs);
    Q_INVOKABLE void showError(const QString &text, int durationMs = defaultDurationMs);
    Q_INVOKABLE void dismiss();

signals:
    // Every accepted request, for hosts or logs that want the stream rather than the state.
    void noticeRequested(const QString &text, NoticeCenter::Kind kind, int durationMs);
    void changed();
    void timeScaleChanged();

private:
    QTimer m_timer;
    QString m_text;
    Kind m_kind = Dark;
    int m_durationMs = defaultDurationMs;
    int m_serial = 0;
    bool m_visible = false;
    qreal m_timeScale = 1.0;
};
