#pragma once

#include <QList>
#include <QtGlobal>

class SettingsStore;
struct CashRegister;

// The terminal's Z report numbers: 1, 2, 3 ... never given twice. The last one is kept in the
// settings file, which outlives a reset of the boxes; the registers kept are asked too, so a
// lost or copied settings file cannot bring an old number back.
class ZNumbers
{
public:
    explicit ZNumbers(SettingsStore &settings) : m_settings(settings) {}

    static constexpr const char *kKey = "last_z_number";

    qint64 last(const QList<CashRegister> &registers) const;
    // Takes the next number; it is written down before it is used, so a failure after this
    // leaves a gap rather than a number that could be given again.
    qint64 take(const QList<CashRegister> &registers);

private:
    SettingsStore &m_settings;
};
