#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// Every text the terminal makes of an amount, a number or a date. Screens, receipts and the
// customer display go through here, so a format is written once and "₦" is the one fallback.
//
//   Format::money("₦", 420)               "₦ 420.00"     most screens, receipts
//   Format::moneyJoined("₦", 420)         "₦420.00"      history, inventory, expenses
//   Format::moneyGrouped("₦", 12450)      "₦12,450.00"   dashboard
//   Format::moneyGroupedSpaced("₦", 1500) "₦ 1,500.00"   register closing
//   Format::moneySigned("₦", -150)        "-₦ 150.00"    totals rows, discount lines
//   Format::dateTime(t, DatePattern::clock)  "09/03/2024 14:05"
namespace Format {

// The currency symbol used wherever no business details are held.
QString defaultCurrencySymbol();

// Exactly two decimals, "." as decimal point, no grouping; never "-0.00".
QString fixed2(double value);
// Two decimals grouped in thousands with ",": "12,450.00"; never "-0.00".
QString grouped2(double value);
// A real in its default text form: shortest round-trip digits with at least one digit after
// the point (5.0, 1200.5, 0.95); "NaN", "Infinity".
QString real(double value);
// The shortest text that reads back as the same double, without a point for whole numbers
// (2, 3.5, 0.30000000000000004, 1e+300). Not for infinities or NaN.
QString shortest(double value);

// The symbol, a blank, two decimals; a negative amount keeps its sign after the blank.
QString money(const QString &symbol, double amount);
// The symbol directly followed by two decimals; a negative amount is signed in front.
QString moneyJoined(const QString &symbol, double amount);
// The symbol directly followed by the amount grouped in thousands (English, United States).
QString moneyGrouped(const QString &symbol, double amount);
// The symbol, a blank and the amount grouped in thousands.
QString moneyGroupedSpaced(const QString &symbol, double amount);
// "-" when the amount is below zero, the symbol, a blank, the absolute amount with two
// decimals. An amount that shows as 0.00 is never signed.
QString moneySigned(const QString &symbol, double amount);

// Date patterns as the screens quote them (Unicode letters: dd day, MMM month abbreviation,
// MM month, yyyy year, HH 24-hour, hh 12-hour, mm minute, a AM or PM).
namespace DatePattern {
inline constexpr char clock[] = "dd/MM/yyyy HH:mm";
inline constexpr char day[] = "MMM dd, yyyy";
inline constexpr char dayAndTime[] = "MMM dd, yyyy hh:mm a";
inline constexpr char shortDayAndTime[] = "dd MMM, HH:mm";
inline constexpr char monthDayTime[] = "MMM dd, hh:mm a";
inline constexpr char dayMonthYearTime[] = "dd MMM, yyyy HH:mm";
} // namespace DatePattern

// A date or time in English (United States) with a pattern of the letters above.
QString dateTime(const QDateTime &when, const char *pattern);
QString date(QDate day, const char *pattern);

} // namespace Format
