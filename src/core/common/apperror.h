#pragma once

#include <QString>
#include <exception>
#include <string>

// The program's one error type: a message for the log or the screen.
class AppError : public std::exception
{
public:
    explicit AppError(QString message) : m_message(std::move(message)), m_utf8(m_message.toStdString()) {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};

// The text of any failure, as it is written after "... failed: " in log lines and notices.
QString errorText(const std::exception &e);
QString currentErrorText(); // inside a catch (...) block

// Screens show failures without the "Exception: " prefix some layers put in front.
QString withoutExceptionPrefix(QString text);
