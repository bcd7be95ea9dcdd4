#pragma once

#include <QObject>

class QSocketNotifier;

// Ends the event loop cleanly when the session sends SIGTERM (a logout, a shutdown, systemd):
// the window closes, the services go in order and the boxes release their locks. The handler
// only writes a byte to a pipe; the loop does the rest.
class TerminationWatch : public QObject
{
    Q_OBJECT
public:
    explicit TerminationWatch(QObject *parent = nullptr);
    ~TerminationWatch() override;

private:
    void received();

    QSocketNotifier *m_notifier = nullptr;
};
