/*
 * Works out the next report number from two records, the stored setting and the registers passed
 * in, and goes on from the larger.
 */
#include "registers/znumbers.h"

#include "registers/cashregister.h"
#include "settings/settingsstore.h"

#include <algorithm>

qint64 ZNumbers::last(const QList<CashRegister> &registers) const
{
    qint64 last = 0;
    try {
        last = m_settings.wholeNumber(QString::fromLatin1(kKey)).value_or(0);
    } catch (...) {
        // A mistyped value: the registers still say how far the numbers went.
    }
    // With 7 in the settings and 9 on a register, take gives 10.
    for (const CashRegister &r : registers)
        last = std::max(last, r.zNumber.value_or(0));
    return last;
}

qint64 ZNumbers::take(const QList<CashRegister> &registers)
{
    const qint64 next = last(registers) + 1;
    m_settings.setWholeNumber(QString::fromLatin1(kKey), next);
    return next;
}
