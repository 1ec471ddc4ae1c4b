/*
 * Parses a statement page with QXmlStreamReader into a StatementPage in one pass: every element
 * name, the root's namespace, the title, each table row's cell texts, and the label-to-value boxes
 * held in cells that span five columns. The section and line lookups search only the parsed rows,
 * so read or readFile must run first. A page that fails to parse, or a file that fails to open,
 * leaves wellFormed false and the reader's or file's error text in error.
 */
#include "statementpage.h"

#include <QFile>
#include <QXmlStreamReader>

StatementPage StatementPage::read(const QByteArray &bytes)
{
    StatementPage page;
    QXmlStreamReader xml(bytes);
    // Points at the last row appended to page.rows; cells met before any tr are read but not
    // stored.
    QStringList *row = nullptr;
    int cellDepth = 0;     // > 0 inside a td or th
    QString cellText;
    int boxDivs = 0;       // divs seen in the current box cell
    QString boxLabel;
    bool inBox = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QString name = xml.name().toString();
            page.elementNames.append(name);
            // Only the first start element, the root, sets rootNamespace.
            if (page.elementNames.size() == 1)
                page.rootNamespace = xml.namespaceUri().toString();
            // readElementText consumes the title's end element, so the end branch below never sees
            // it.
            if (name == QLatin1String("title"))
                page.title = xml.readElementText();
            else if (name == QLatin1String("tr")) {
                page.rows.append(QStringList());
                row = &page.rows.last();
            } else if ((name == QLatin1String("td") || name == QLatin1String("th")) && cellDepth == 0) {
                // Only the outermost cell counts; elements inside it, a nested td included, only
                // deepen cellDepth, and their text joins the outer cell's.
                cellDepth = 1;
                cellText.clear();
                // A box is a cell with colspan="5"; its label is the text read after its first div
                // starts and before a second div starts.
                inBox = xml.attributes().value(QLatin1String("colspan")) == QLatin1String("5");
                boxDivs = 0;
            } else if (cellDepth > 0) {
                ++cellDepth;
                if (inBox && name == QLatin1String("div"))
                    ++boxDivs;
            }
        } else if (xml.isCharacters() && cellDepth > 0) {
            // Text at any depth inside the cell adds to it, so the cell's text is all its
            // descendants' text run together.
            cellText += xml.text();
            if (inBox && boxDivs == 1)
                boxLabel += xml.text();
        } else if (xml.isEndElement()) {
            const QString name = xml.name().toString();
            if (cellDepth == 1 && (name == QLatin1String("td") || name == QLatin1String("th"))) {
                cellDepth = 0;
                if (row)
                    row->append(cellText);
                if (inBox) {
                    // The value is the cell's text with the label's length cut from its front: a
                    // cell reading "Balance1000" with label "Balance" stores "1000".
                    page.boxes.insert(boxLabel, cellText.mid(boxLabel.size()));
                    boxLabel.clear();
                    inBox = false;
                }
            } else if (cellDepth > 1) {
                --cellDepth;
            }
        }
    }
    // hasError is also true when the bytes end before the root closes, so a truncated page reads
    // as not well-formed.
    page.wellFormed = !xml.hasError();
    page.error = xml.errorString();
    return page;
}

StatementPage StatementPage::readFile(const QString &path)
{
    QFile file(path);
    // Only error is set; wellFormed stays false and every list is empty.
    if (!file.open(QIODevice::ReadOnly)) {
        StatementPage page;
        page.error = file.errorString();
        return page;
    }
    return read(file.readAll());
}

QList<QStringList> StatementPage::section(const QString &title) const
{
    QList<QStringList> found;
    int row = 0;
    // The title row must be exactly one cell equal to the title; with no match row runs past the
    // end and the result is empty.
    while (row < rows.size() && rows.at(row) != QStringList{ title })
        ++row;
    // The title, then the row of headers, then the data rows up to the next
    // row of one cell or none.
    for (row += 2; row < rows.size() && rows.at(row).size() > 1; ++row)
        found.append(rows.at(row));
    return found;
}

QString StatementPage::line(const QString &prefix) const
{
    for (const QStringList &cells : rows) {
        // Only each row's first cell is tested, and the whole cell is returned, not the part after
        // the prefix.
        if (!cells.isEmpty() && cells.first().startsWith(prefix))
            return cells.first();
    }
    // Empty when no row's first cell starts with the prefix.
    return QString();
}
