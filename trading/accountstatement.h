#ifndef ACCOUNTSTATEMENT_H
#define ACCOUNTSTATEMENT_H

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The HTML account statement, without widgets: what the history and trade
// tables and the account line show goes in, the bytes of an XHTML page come
// out. Server texts (name, group, server, symbol, comment) are text in the
// page, never markup, and characters XML cannot carry are dropped, so the
// page is always well-formed.
namespace AccountStatement {

struct Input
{
    qint64 login = 0;
    QString clientName;
    QString group;
    QString server;
    QDate dated; // the local day it is written
    double balance = 0;
    // The account line as shown (plain or red); empty before it was written.
    QString accountLine;
    // The deals table's footer text; empty when there is none.
    QString dealsFooter;
    // The cell texts of every row of the closed-positions table, its footer
    // last, and of every row of the trade table.
    QList<QStringList> closedPositions;
    QList<QStringList> openTrades;
};

// The figures of the boxes below the tables; each missing when its source
// (the deals footer, the account line) does not have it.
struct Boxes
{
    std::optional<double> balance;
    std::optional<double> deposit;
    std::optional<double> withdrawal;
    std::optional<double> equity;
    std::optional<double> profit;
    std::optional<double> loss;
    std::optional<double> swap;
};
Boxes boxes(const Input &input);

// The page: "<!DOCTYPE html>" and the XHTML document, UTF-8, on one line.
QByteArray toXhtml(const Input &input);

// The name the save dialog proposes.
QString defaultFileName(qint64 login);

// The text without the characters XML 1.0 does not allow (control
// characters other than tab and line breaks, lone surrogates, U+FFFE/U+FFFF).
QString xmlSafe(const QString &text);

} // namespace AccountStatement

#endif // ACCOUNTSTATEMENT_H
