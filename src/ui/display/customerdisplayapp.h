#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <memory>
#include <nlohmann/json.hpp>

class CustomerDisplayModel;
class QQmlApplicationEngine;
class WindowChannel;

// The root of the display window: the window titled "Customer Display" with the customer
// display screen, fed by the launch map and by the calls arriving on the window's channel.
// It opens no record store and reads no settings.
class CustomerDisplayApp : public QObject
{
    Q_OBJECT

public:
    CustomerDisplayApp(QString windowId, nlohmann::ordered_json launchMap, QObject *parent = nullptr);
    ~CustomerDisplayApp() override;

    void setImageBaseUrl(const QString &url) { m_imageBaseUrl = url; }
    // With a channel the window waits hidden until the terminal asks to show it, and the
    // process ends when the terminal goes away. Without one it shows at once.
    void setChannel(std::unique_ptr<WindowChannel> channel);

    // Builds the window. False when the screen could not be loaded.
    bool start();

    QQuickWindow *window() const { return m_window; }
    CustomerDisplayModel *model() const { return m_model; }
    const QString &windowId() const { return m_windowId; }

    // The window the program shows when it was started with too few arguments.
    static std::unique_ptr<QQmlApplicationEngine> showInvalidArguments();

private:
    void onCall(const QString &method, const QString &argument);
    void showWindow();
    QString summary() const;

    QString m_windowId;
    nlohmann::ordered_json m_launchMap;
    QString m_imageBaseUrl;
    std::unique_ptr<WindowChannel> m_channel;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    CustomerDisplayModel *m_model = nullptr;
    QPointer<QQuickWindow> m_window;
    bool m_drawPending = false;
};
