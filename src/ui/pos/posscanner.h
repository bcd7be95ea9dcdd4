#pragma once

#include "codelookup.h"
#include "scancatcher.h"
#include "shell/screenviewmodel.h"

#include <QPointer>
#include <QQuickWindow>
#include <QStringList>
#include <functional>

class QQuickItem;

// Scanner mode on the selling screen. With the setting on, a code scanned anywhere on the
// window (ScanCatcher) or entered in the search field adds the product whose SKU or sub-SKU it
// is, as pressing its card would; an unknown code is named in a red notice with a beep. Scans
// that come while a dialog is open wait and are applied in order once it closes. While another
// screen covers the selling screen (the checkout, the history) nothing is caught: keys are that
// screen's.
class PosScanner : public ScreenViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    // The selling screen is the one shown (not covered by the checkout or the history).
    Q_PROPERTY(bool onTop READ onTop WRITE setOnTop NOTIFY onTopChanged)
    Q_PROPERTY(bool scannerMode READ scannerMode NOTIFY scannerModeChanged)
    Q_PROPERTY(int waiting READ waiting NOTIFY waitingChanged)

public:
    explicit PosScanner(QObject *parent = nullptr);

    QQuickWindow *window() const { return m_window; }
    void setWindow(QQuickWindow *window);
    bool onTop() const { return m_onTop; }
    void setOnTop(bool onTop);
    bool scannerMode() const { return m_scannerMode; }
    int waiting() const { return int(m_waiting.size()); }

    // Enter in the search field: true when the text was a code and its product was added, so
    // the field is cleared. Any other text is left to the search.
    Q_INVOKABLE bool submitSearch(const QString &text);
    // A code from the scanner: applied now, or kept until the screen is free.
    Q_INVOKABLE void scan(const QString &code);

    // Tests count beeps here instead of hearing them.
    void setBeeper(std::function<void()> beep) { m_beep = std::move(beep); }
    ScanCatcher &catcher() { return m_catcher; }
    CodeLookup &lookup() { return m_lookup; }
    // Whether a dialog (any popup) is open over the window.
    bool dialogOpen() const;

signals:
    void windowChanged();
    void onTopChanged();
    void scannerModeChanged();
    void waitingChanged();

protected:
    AppServices::Services needs() const override
    {
        return AppServices::Settings | AppServices::Products | AppServices::Cart;
    }
    void attach(AppServices &services) override;

private:
    void readSettings();
    void warmUp();
    void apply(const QString &code);
    void applyWaiting();
    void followOverlay();
    QQuickItem *overlay() const;
    void refuse(const QString &message);

    CodeLookup m_lookup;
    ScanCatcher m_catcher;
    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_followed;
    bool m_onTop = true;
    bool m_scannerMode = false;
    QStringList m_waiting;
    std::function<void()> m_beep;
};
