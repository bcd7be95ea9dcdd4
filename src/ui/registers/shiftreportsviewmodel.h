#pragma once

#include "shell/screenviewmodel.h"

#include <QVariantList>

// The register screens' shift reports: an X report of the open shift, and the Z reports kept
// with the closed shifts, newest first, each of which can be printed again.
class ShiftReportsViewModel : public ScreenViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool available READ available NOTIFY reportsChanged)
    Q_PROPERTY(bool hasOpenShift READ hasOpenShift NOTIFY reportsChanged)
    // Each: { number, title, closedAt, net }.
    Q_PROPERTY(QVariantList zReports READ zReports NOTIFY reportsChanged)
    // The cash drawer is set up: "No Sale" is offered.
    Q_PROPERTY(bool drawerEnabled READ drawerEnabled NOTIFY reportsChanged)

public:
    explicit ShiftReportsViewModel(QObject *parent = nullptr);

    bool available() const;
    bool hasOpenShift() const;
    QVariantList zReports() const { return m_reports; }

    // "X Report": prints the open shift's report; false when no shift is open.
    Q_INVOKABLE bool printXReport();
    // "Reprint" of a kept Z report; false when there is no such report.
    Q_INVOKABLE bool reprint(qint64 number);
    bool drawerEnabled() const;
    // "No Sale": opens the drawer without a sale (logged with the time and the cashier).
    Q_INVOKABLE bool noSale();

signals:
    void reportsChanged();

protected:
    AppServices::Services needs() const override { return AppServices::Registers; }
    void attach(AppServices &services) override;

private:
    void reload();

    QVariantList m_reports;
};
