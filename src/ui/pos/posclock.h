#pragma once

#include "common/clock.h"

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// The date and time of the selling screen's top bar, "dd/MM/yyyy HH:mm". It reads the time
// every second while it lives, so the minute moves on within a second of changing; the
// timer goes with it.
class PosClock : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(POSClock)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)

public:
    explicit PosClock(QObject *parent = nullptr);

    QString text() const { return m_text; }
    // Tests fix the time; the clock reads it at once.
    void setClock(Clock clock);
    // One tick of the timer.
    void tick();
    bool isTicking() const { return m_timer.isActive(); }

signals:
    void textChanged();

private:
    Clock m_clock = systemClock();
    QDateTime m_currentTime; // last read
    QTimer m_timer;          // cancelled with the clock
    QString m_text;
};
