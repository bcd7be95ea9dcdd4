/*
 * Holds one notice and one timer that ends it: show overwrites the notice and restarts the timer,
 * while dismiss, called directly or on timeout, hides it.
 */
#include "notices/noticecenter.h"

#include <cmath>

NoticeCenter::NoticeCenter(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &NoticeCenter::dismiss);
}

void NoticeCenter::setTimeScale(qreal scale)
{
    if (scale <= 0 || qFuzzyCompare(scale, m_timeScale))
        return;
    // A notice already on show keeps the time it was started with.
    m_timeScale = scale;
    emit timeScaleChanged();
}

void NoticeCenter::show(const QString &text, Kind kind, int durationMs)
{
    if (text.isEmpty())
        return;
    if (durationMs <= 0)
        durationMs = defaultDurationMs;
    m_text = text;
    m_kind = kind;
    m_durationMs = durationMs;
    m_visible = true;
    ++m_serial;
    // At a scale of 0.01, 4000 ms becomes 40; the floor of 1 keeps tiny scales from rounding to 0.
    m_timer.start(std::max(1, int(std::lround(durationMs * m_timeScale))));
    emit noticeRequested(text, kind, durationMs);
    emit changed();
}

void NoticeCenter::showError(const QString &text, int durationMs)
{
    show(text, Red, durationMs);
}

void NoticeCenter::dismiss()
{
    m_timer.stop();
    if (!m_visible)
        return;
    // The text stays so the host can fade the last notice out.
    m_visible = false;
    emit changed();
}
