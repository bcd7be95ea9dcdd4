#include "calculator.h"

#include "common/formatting.h"
#include "common/numbers.h"

#include <cmath>

namespace {

const QString kError = QStringLiteral("Error");

} // namespace

Calculator::Calculator(QObject *parent) : QObject(parent) {}

void Calculator::setDisplay(const QString &text)
{
    if (m_display == text)
        return;
    m_display = text;
    emit displayChanged();
}

QString Calculator::resultText(double result)
{
    // An overflow to infinity is no number the cashier can go on with: it shows "Error" too,
    // and the next digit starts afresh.
    if (!std::isfinite(result))
        return kError;
    // Whole numbers without a point (never "-0"), others the shortest text that reads back.
    return Format::shortest(result);
}

void Calculator::press(const QString &key)
{
    if (key == QLatin1String("C")) {
        m_firstOperand.reset();
        m_pendingOperator.reset();
        m_startNewNumber = false;
        setDisplay(QStringLiteral("0"));
        return;
    }
    if (key == QStringLiteral("⌫")) {
        // "Error" loses its last letter like any other text.
        setDisplay(m_display.size() <= 1 ? QStringLiteral("0") : m_display.chopped(1));
        return;
    }
    if (key == QLatin1String("+") || key == QLatin1String("-") || key == QStringLiteral("×")
        || key == QStringLiteral("÷")) {
        // A pending operation is not worked out first.
        m_firstOperand = readDecimal(m_display);
        m_pendingOperator = key;
        m_startNewNumber = true;
        return;
    }
    if (key == QLatin1String("=")) {
        if (!m_firstOperand || !m_pendingOperator)
            return;
        const double first = *m_firstOperand;
        const double second = readDecimal(m_display).value_or(0);
        double result = 0;
        if (*m_pendingOperator == QLatin1String("+"))
            result = first + second;
        else if (*m_pendingOperator == QLatin1String("-"))
            result = first - second;
        else if (*m_pendingOperator == QStringLiteral("×"))
            result = first * second;
        else
            result = second == 0 ? std::nan("") : first / second;
        m_firstOperand.reset();
        m_pendingOperator.reset();
        m_startNewNumber = true;
        setDisplay(resultText(result));
        return;
    }
    // A digit, "00" or ".".
    if (m_display == QLatin1String("0") || m_startNewNumber || m_display == kError) {
        m_startNewNumber = false;
        setDisplay(key);
        return;
    }
    if (key == QLatin1String(".") && m_display.contains(QLatin1Char('.')))
        return;
    setDisplay(m_display + key);
}
