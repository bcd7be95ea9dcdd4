#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The pocket calculator of the selling screen. It changes nothing in the system; a fresh one
// (display "0") is made each time the dialog opens.
class Calculator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString display READ display NOTIFY displayChanged)

public:
    explicit Calculator(QObject *parent = nullptr);

    QString display() const { return m_display; }
    // One key: "0".."9", "00", ".", "+", "-", "×", "÷", "=", "C", "⌫".
    Q_INVOKABLE void press(const QString &key);

    // The text "=" shows for a result.
    static QString resultText(double result);

signals:
    void displayChanged();

private:
    void setDisplay(const QString &text);

    QString m_display = QStringLiteral("0");
    std::optional<double> m_firstOperand;
    std::optional<QString> m_pendingOperator;
    bool m_startNewNumber = false;
};
