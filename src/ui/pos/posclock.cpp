/*
 * Polls a replaceable clock once a second and signals only when the formatted text differs, so
 * bindings update about once a minute.
 */
#include "posclock.h"

#include "common/formatting.h"

PosClock::PosClock(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &PosClock::tick);
    m_timer.start();
    // Fills the text immediately.
    tick();
}

void PosClock::setClock(Clock clock)
{
    m_clock = std::move(clock);
    tick();
}

void PosClock::tick()
{
    m_currentTime = m_clock();
    const QString text = Format::dateTime(m_currentTime, Format::DatePattern::clock);
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
}
