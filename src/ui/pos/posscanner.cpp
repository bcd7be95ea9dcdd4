/*
 * Turns scanned codes into cart lines while scanner mode is on. Codes from the key catcher are
 * applied at once if the selling screen is on top with no popup open; otherwise they wait in order
 * until it is. Each code is looked up in an index of the catalogue, and a refusal is shown as a
 * notice with a beep. The catcher listens only when scanner mode and the on-top state are both
 * true, so a change to either recomputes it.
 */
#include "posscanner.h"

#include "products/productservice.h"
#include "sales/cartprovider.h"
#include "settings/settingsservice.h"
#include "shell/appservices.h"

#include <QApplication>
#include <QQuickItem>
#include <QTimer>

PosScanner::PosScanner(QObject *parent) : ScreenViewModel(parent)
{
    m_beep = [] {
        // Beeping belongs to QApplication; under another application class this does nothing.
        if (qobject_cast<QApplication *>(QCoreApplication::instance()))
            QApplication::beep();
    };
    connect(&m_catcher, &ScanCatcher::scanned, this, &PosScanner::scan);
}

void PosScanner::attach(AppServices &services)
{
    connect(services.settings(), &SettingsService::changed, this, &PosScanner::readSettings);
    connect(services.products(), &ProductService::changed, this, [this] {
        m_lookup.setCatalogue(app().products()->products());
        warmUp();
    });
    // The catalogue goes in before the settings, because readSettings() may call warmUp(), which
    // builds the index from it.
    m_lookup.setCatalogue(services.products()->products());
    readSettings();
}

// The index of a large catalogue takes a moment to build: done once the screen has been
// drawn, not at the first scan.
void PosScanner::warmUp()
{
    if (!m_scannerMode || m_lookup.isBuilt())
        return;
    // The mode is checked again when the timer fires, as it may have been switched off meanwhile.
    QTimer::singleShot(0, this, [this] {
        if (m_scannerMode)
            m_lookup.build();
    });
}

void PosScanner::readSettings()
{
    SettingsService *settings = app().settings();
    const bool on = settings->scannerMode();
    // Length and gap are applied on every settings change; the signal and the warm-up follow only
    // a real switch of the mode.
    m_catcher.setMinLength(int(settings->scanMinLength()));
    m_catcher.setMaxGapMs(int(settings->scanKeyGapMs()));
    m_catcher.setEnabled(on && m_onTop);
    if (on != m_scannerMode) {
        m_scannerMode = on;
        emit scannerModeChanged();
        warmUp();
    }
}

void PosScanner::setWindow(QQuickWindow *window)
{
    if (m_window == window)
        return;
    m_window = window;
    m_catcher.setWindow(window);
    emit windowChanged();
}

void PosScanner::setOnTop(bool onTop)
{
    if (m_onTop == onTop)
        return;
    m_onTop = onTop;
    m_catcher.setEnabled(m_scannerMode && m_onTop);
    emit onTopChanged();
    // Coming back on top may be what the waiting scans needed.
    applyWaiting();
}

QQuickItem *PosScanner::overlay() const
{
    if (!m_window)
        return nullptr;
    // Popups live in the overlay layer, a sibling of the window's content item.
    QQuickItem *root = m_window->contentItem();
    // Climbs to the topmost item, whose children include both the content item and the overlay.
    while (root && root->parentItem())
        root = root->parentItem();
    if (!root)
        return nullptr;
    for (QQuickItem *child : root->childItems())
        if (child->inherits("QQuickOverlay"))
            return child;
    return nullptr;
}

bool PosScanner::dialogOpen() const
{
    const QQuickItem *layer = overlay();
    if (!layer)
        return false;
    // Hidden popup items can stay in the layer, so only a visible one counts as open.
    for (const QQuickItem *child : layer->childItems())
        if (child->inherits("QQuickPopupItem") && child->isVisible())
            return true;
    return false;
}

// While scans wait, every popup opening or closing is a chance to apply them.
void PosScanner::followOverlay()
{
    QQuickItem *layer = overlay();
    if (!layer)
        return;
    // Put off to the next turn of the event loop, so the popup's change is finished before the
    // check.
    const auto recheck = [this] { QTimer::singleShot(0, this, &PosScanner::applyWaiting); };
    // The layer is remembered so that repeated calls do not connect to its childrenChanged again.
    if (m_followed != layer) {
        m_followed = layer;
        connect(layer, &QQuickItem::childrenChanged, this, [this, recheck] {
            followOverlay();
            recheck();
        });
    }
    for (QQuickItem *child : layer->childItems())
        if (child->inherits("QQuickPopupItem"))
            connect(child, &QQuickItem::visibleChanged, this, recheck, Qt::UniqueConnection);
}

void PosScanner::scan(const QString &code)
{
    if (!services() || !m_scannerMode)
        return;
    // An empty queue is required too: if A still waits when B is scanned, B joins behind it and
    // the scan order holds.
    if (m_onTop && !dialogOpen() && m_waiting.isEmpty()) {
        apply(code);
        return;
    }
    m_waiting.append(code);
    emit waitingChanged();
    followOverlay();
}

void PosScanner::applyWaiting()
{
    if (m_waiting.isEmpty() || !m_onTop || dialogOpen())
        return;
    // Emptied before the codes are applied, so a nested call cannot apply them a second time.
    const QStringList codes = std::exchange(m_waiting, {});
    emit waitingChanged();
    for (const QString &code : codes)
        apply(code);
}

void PosScanner::refuse(const QString &message)
{
    notify(message, NoticeCenter::Red);
    if (m_beep)
        m_beep();
}

void PosScanner::apply(const QString &code)
{
    const std::optional<Product> product = m_lookup.find(code);
    if (!product) {
        refuse(QStringLiteral("No product with code ") + code.trimmed());
        return;
    }
    if (product->currentStock <= 0) {
        refuse(QStringLiteral("Item is out of stock."));
        return;
    }
    // The cart's callback holds a guarded pointer, so a refusal that arrives after this object is
    // gone is dropped.
    QPointer<PosScanner> self(this);
    app().cart()->addToCart(*product, [self](const QString &message) {
        if (self)
            self->refuse(message);
    });
}

bool PosScanner::submitSearch(const QString &text)
{
    if (!services() || !m_scannerMode || CodeLookup::normalised(text).isEmpty())
        return false;
    // Text that matches no code returns false without a refusal, so the caller can treat it as an
    // ordinary search. True means a product was found, even if apply() then refuses it for lack of
    // stock.
    if (!m_lookup.find(text))
        return false;
    apply(text);
    return true;
}
