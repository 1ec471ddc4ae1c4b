#ifndef STATEMENTPAGE_H
#define STATEMENTPAGE_H

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// An account statement read back as a browser's XML reader would read it:
// whether it is well-formed, and what it shows.
struct StatementPage
{
    bool wellFormed = false;
    QString error;
    QString rootNamespace;
    QString title;
    QStringList elementNames; // every element, in document order
    // Per row of the page's table (<tr>), the texts of its cells (<td> or
    // <th>, the text of everything inside them); the rows with only a height
    // are empty lists.
    QList<QStringList> rows;
    // The boxes below the tables: label to value text.
    QMap<QString, QString> boxes;

    static StatementPage read(const QByteArray &bytes);
    static StatementPage readFile(const QString &path);

    // The data rows under a section's title ("Closed Positions", "Open
    // Positions") and its row of headers.
    QList<QStringList> section(const QString &title) const;
    QString line(const QString &prefix) const; // the first cell starting so
};

#endif // STATEMENTPAGE_H
