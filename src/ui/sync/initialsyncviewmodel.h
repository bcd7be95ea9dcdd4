#pragma once

#include "shell/screenviewmodel.h"

#include <QCoro/QCoroTask>
#include <chrono>

// The initial sync screen: runs the engine's one-time preparation after a login, shows the
// progress it announces, and moves on to the dashboard once it is done. A failure shows why
// and offers another try.
class InitialSyncViewModel : public ScreenViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)

public:
    explicit InitialSyncViewModel(QObject *parent = nullptr);

    QString message() const { return m_message; }
    double progress() const { return m_progress; }
    QString errorMessage() const { return m_errorMessage; }

    // The pause between a finished preparation and the dashboard.
    static constexpr std::chrono::milliseconds kFinishDelay{300};

    // The screen was shown: starts the preparation.
    Q_INVOKABLE void opened();
    Q_INVOKABLE void tryAgain();

signals:
    void messageChanged();
    void progressChanged();
    void errorMessageChanged();

protected:
    AppServices::Services needs() const override { return AppServices::Sync; }
    void attach(AppServices &services) override;

private:
    QCoro::Task<void> _startInitialSync(bool retry);
    void setMessage(const QString &message);
    void setProgress(double progress);
    void setErrorMessage(const QString &message);
    void subscribe();

    QString m_message = QStringLiteral("Getting your business data...");
    double m_progress = 0.1;
    QString m_errorMessage;
    bool m_subscribed = false;
    bool m_running = false;
};
