/*
 * Runs one customer display process from its arguments to its exit code: a parse that throws ends
 * it with 1 before any window exists, while arguments parsed as not valid still get a window and
 * an event loop of their own.
 */
#include "displaymode.h"

#include "common/apperror.h"
#include "display/customerdisplayapp.h"
#include "display/displayarguments.h"
#include "display/windowchannel.h"

#include <QApplication>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <cstdio>

bool isDisplayMode(const QStringList &args)
{
    return DisplayArguments::requested(args);
}

int runDisplayMode(QApplication &app, const QStringList &args)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    DisplayArguments parsed;
    try {
        parsed = DisplayArguments::parse(args);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", qPrintable(errorText(e)));
        return 1;
    }

    if (!parsed.valid) {
        // Held until exec() returns, because a QQmlApplicationEngine deletes its root objects when
        // it is destroyed.
        const auto engine = CustomerDisplayApp::showInvalidArguments();
        if (engine->rootObjects().isEmpty())
            return 1;
        return app.exec();
    }

    // Only launchMap is moved from, so parsed.windowId can still be read for the channel below.
    CustomerDisplayApp display(parsed.windowId, std::move(parsed.launchMap));
    display.setImageBaseUrl(qEnvironmentVariable(DisplayArguments::imageBaseVariable));
    display.setChannel(WindowChannel::fromEnvironment(parsed.windowId));
    if (!display.start())
        return 1;
    return app.exec();
}
