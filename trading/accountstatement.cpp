/*
 * Builds the HTML account statement as XHTML bytes through a QXmlStreamWriter wrapped in Page,
 * whose text passes xmlSafe first, so every outside string is filtered and then escaped. toXhtml
 * writes the head, a title block, three bold account lines, the closed and open tables under fixed
 * twelve-label headers, then rows of labelled boxes whose figures come from boxes(). boxes() reads
 * deposit, withdrawal, swap and profit from the deals footer text and equity from the account
 * line. A figure its source lacks stays empty, and its box then shows only the label. Each row
 * helper closes every element it opens, so the helpers can be called one after another in any
 * order inside the table.
 */
#include "accountstatement.h"

#include "historyviews.h"
#include "numberformat.h"
#include "tradeviews.h"

#include <QXmlStreamWriter>

namespace AccountStatement {

namespace {

// Both header arrays have this many labels, and open-trade rows are written with exactly this many
// cells.
constexpr int kTableColumns = 12;
// Colspan of the rows meant to take the whole width of the table: the title block, the account
// lines, the section titles and the spacer.
const QString kWideColumns = QStringLiteral("14");
// Colspan of each box; a row of three boxes covers fifteen columns.
const QString kBoxColumns = QStringLiteral("5");
const QString kRowGap = QStringLiteral("30px");

// Header cells line up with row cells only by position, so this order must follow the cell order
// of the closed-position rows.
const char *const kClosedHeaders[kTableColumns] = { "Symbol", "Ticket", "Time",         "Type", "Volume",     "S / L",
                                                    "T / P",  "Price (Open)", "Price", "Swap", "Commission", "Profit" };
// Here Profit comes before Commission, the reverse of the closed table.
const char *const kOpenHeaders[kTableColumns] = { "Symbol", "Ticket", "Time",          "Type", "Volume", "Open Price",
                                                  "S / L",  "T / P",  "Current Price", "Swap", "Profit", "Commission" };

// True only for the code points XML 1.0 allows: tab, line feed, carriage return and the listed
// ranges. For example, U+0001 and U+FFFE both give false.
bool isXmlChar(uint code)
{
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF)
        || (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

// A missing figure gives empty text, so its box shows just the label.
QString money(const std::optional<double> &value)
{
    return value ? NumberFormat::money(*value) : QString();
}

// Writes the page; every text from outside passes xmlSafe and the writer's
// escaping.
class Page
{
public:
    // The writer appends to *bytes, which must outlive the Page. Auto formatting stays off, so the
    // page comes out as one line with no added whitespace.
    explicit Page(QByteArray *bytes)
        : xml(bytes)
    {
        xml.setAutoFormatting(false);
    }

    void start(const char *name) { xml.writeStartElement(QLatin1String(name)); }
    void end() { xml.writeEndElement(); }
    void attribute(const char *name, const QString &value) { xml.writeAttribute(QLatin1String(name), value); }
    // Text, also empty, so that the element gets its end tag: an HTML reader
    // takes a short <td/> or <div/> for an open element.
    void text(const QString &value) { xml.writeCharacters(xmlSafe(value)); }
    void textElement(const char *name, const QString &value)
    {
        start(name);
        text(value);
        end();
    }
    // Writes a self-closing element. Attributes written right after it still land on it, which
    // gapRow and the head's meta element rely on.
    void empty(const char *name) { xml.writeEmptyElement(QLatin1String(name)); }

    QXmlStreamWriter xml;
};

// A row holding one left-aligned bold line across the full width; it is used for the client,
// account and broker lines.
void wideBoldLine(Page &page, const QString &line)
{
    page.start("tr");
    page.attribute("align", QStringLiteral("left"));
    page.start("td");
    page.attribute("colspan", kWideColumns);
    page.start("div");
    page.textElement("b", line);
    page.end();
    page.end();
    page.end();
}

// A th row with a bold title and a fixed height, spanning the full width.
void sectionTitle(Page &page, const QString &title)
{
    page.start("tr");
    page.start("th");
    page.attribute("colspan", kWideColumns);
    page.attribute("style", QStringLiteral("height: 25px"));
    page.start("div");
    page.textElement("b", title);
    page.end();
    page.end();
    page.end();
}

// Takes the labels by reference to an array of exactly kTableColumns entries, so a header list
// with any other count does not compile.
void headerRow(Page &page, const char *const (&labels)[kTableColumns], const QString &cellStyle)
{
    page.start("tr");
    page.attribute("align", QStringLiteral("center"));
    page.attribute("bgcolor", QStringLiteral("#A9A9A9"));
    for (const char *label : labels) {
        page.start("td");
        page.attribute("style", cellStyle);
        page.textElement("b", QString::fromLatin1(label));
        page.end();
    }
    page.end();
}

// Writes exactly `columns` cells. A shorter row is padded with empty text through
// QStringList::value, and extra cells are dropped. For example, a 3-cell footer row with columns
// 12 gives 3 texts and 9 empty cells.
void dataRow(Page &page, const QStringList &cells, int columns)
{
    page.start("tr");
    page.attribute("align", QStringLiteral("right"));
    page.attribute("bgcolor", QStringLiteral("#FFFFFF"));
    for (int column = 0; column < columns; ++column)
        page.textElement("td", cells.value(column));
    page.end();
}

// An empty tr of fixed height that adds vertical space between the box rows.
void gapRow(Page &page)
{
    page.empty("tr");
    page.attribute("height", kRowGap);
}

// One labelled figure. The label and style are string literals, so they outlive the call.
struct Box
{
    const char *label;
    std::optional<double> value;
    const char *valueStyle; // nullptr: none
};

// Writes one row of boxes: each box is a bordered td with a small grey label div above a value
// div. A value style is added only when one is given.
void boxRow(Page &page, std::initializer_list<Box> boxes)
{
    page.start("tr");
    page.attribute("align", QStringLiteral("left"));
    for (const Box &box : boxes) {
        page.start("td");
        page.attribute("colspan", kBoxColumns);
        page.attribute("style", QStringLiteral("padding: 10px; border-radius: 6px; border: 1px solid #7C7C7C;"));
        page.start("div");
        page.attribute("style", QStringLiteral("font-size: 10px; color: #7C7C7C;"));
        page.text(QString::fromLatin1(box.label));
        page.end();
        page.start("div");
        if (box.valueStyle)
            page.attribute("style", QString::fromLatin1(box.valueStyle));
        page.text(money(box.value));
        page.end();
        page.end();
    }
    page.end();
}

} // namespace

QString xmlSafe(const QString &text)
{
    QString safe;
    safe.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            if (isXmlChar(QChar::surrogateToUcs4(c, text.at(i + 1)))) {
                safe.append(c);
                safe.append(text.at(i + 1));
            }
            // Skips the low half whether or not the pair was kept.
            ++i;
        } else if (!c.isSurrogate() && isXmlChar(c.unicode())) {
            safe.append(c);
        }
    }
    return safe;
}

// Balance comes straight from the input, so it is always set; the other figures depend on their
// source texts.
Boxes boxes(const Input &input)
{
    Boxes b;
    b.balance = input.balance;
    const HistoryViews::DealsFooterValues footer = HistoryViews::readDealsFooter(input.dealsFooter);
    b.deposit = footer.deposit;
    b.withdrawal = footer.withdrawal;
    b.swap = footer.swap;
    // The footer's single profit figure is split in two. A gain goes to profit with loss 0, and a
    // loss goes to loss with profit 0. For example, -12.5 gives profit 0 and loss -12.5, so the
    // loss keeps its sign.
    if (footer.profit) {
        b.profit = *footer.profit >= 0 ? *footer.profit : 0.0;
        b.loss = *footer.profit < 0 ? *footer.profit : 0.0;
    }
    // Equity is parsed from the account line's displayed text, not passed in as a number.
    b.equity = TradeViews::equityOf(input.accountLine);
    return b;
}

// Writes the document strictly in order; every start below needs its matching end, because the
// writer's nesting decides where each later element goes.
QByteArray toXhtml(const Input &input)
{
    QByteArray bytes;
    Page page(&bytes);
    page.xml.writeDTD(QStringLiteral("<!DOCTYPE html>"));

    page.start("html");
    page.attribute("xmlns", QStringLiteral("http://www.w3.org/1999/xhtml"));
    page.attribute("lang", QStringLiteral("en"));
    page.attribute("xml:lang", QStringLiteral("en"));

    page.start("head");
    page.empty("meta");
    page.attribute("http-equiv", QStringLiteral("Content-Type"));
    page.attribute("content", QStringLiteral("text/html; charset=utf-8"));
    page.textElement("title", QStringLiteral("Test Page"));
    page.textElement("style", QStringLiteral("b { font-size: 12px; }"));
    page.end();

    page.start("body");
    page.start("div");
    page.attribute("align", QStringLiteral("center"));
    page.attribute("style", QStringLiteral("font: 10pt Tahoma;"));
    page.start("table");
    page.attribute("style", QStringLiteral("font-size: 12px;"));

    // The title block: the image and a two-line bold heading side by side across the full width.
    page.start("tr");
    page.start("td");
    page.attribute("colspan", kWideColumns);
    page.start("div");
    page.attribute("style", QStringLiteral("display: flex; justify-content: space-between;"));
    page.empty("img");
    page.attribute("src", QStringLiteral("Quolbin.png"));
    page.start("b");
    page.text(QStringLiteral("Account Statement"));
    page.empty("br");
    page.text(QStringLiteral("Dated: %1").arg(input.dated.toString(QStringLiteral("dd-MM-yyyy"))));
    page.end();
    page.end();
    page.end();
    page.end();

    wideBoldLine(page, QStringLiteral("Client Name: %1").arg(input.clientName));
    wideBoldLine(page, QStringLiteral("Account Number: %1, %2").arg(QString::number(input.login), input.group));
    wideBoldLine(page, QStringLiteral("Broker Name: %1").arg(input.server));

    sectionTitle(page, QStringLiteral("Closed Positions"));
    headerRow(page, kClosedHeaders, QStringLiteral("height: 30px"));
    // Closed rows are cut or padded to HistoryViews::PositionColumnCount cells, not to
    // kTableColumns.
    for (const QStringList &row : input.closedPositions)
        dataRow(page, row, HistoryViews::PositionColumnCount);

    // A spacer row between the two tables. The empty text keeps its td from being written as a
    // short tag.
    page.start("tr");
    page.start("td");
    page.attribute("colspan", kWideColumns);
    page.attribute("style", QStringLiteral("height: 10px;"));
    page.text(QString());
    page.end();
    page.end();

    sectionTitle(page, QStringLiteral("Open Positions"));
    headerRow(page, kOpenHeaders, QStringLiteral("height: 30px; width: 100px;"));
    // Open rows use kTableColumns cells to match kOpenHeaders.
    for (const QStringList &row : input.openTrades)
        dataRow(page, row, kTableColumns);

    // Three box rows: balance, deposit and withdrawal; equity, profit in green and loss in red;
    // then swap on its own.
    const Boxes b = boxes(input);
    gapRow(page);
    boxRow(page, { { "Balance", b.balance, nullptr },
                   { "Deposit", b.deposit, nullptr },
                   { "Withdraw", b.withdrawal, nullptr } });
    gapRow(page);
    boxRow(page, { { "Equity", b.equity, nullptr },
                   { "Profit", b.profit, "color: #0FA045;" },
                   { "Loss", b.loss, "color: #EE4343;" } });
    gapRow(page);
    boxRow(page, { { "Swap", b.swap, "color: #7C7C7C;" } });
    gapRow(page);
    gapRow(page);

    // Closed one by one: the writer's end of document adds a line break.
    page.end(); // table
    page.end(); // div
    page.end(); // body
    page.end(); // html
    return bytes;
}

// For example, login 1234 gives "ReportHistory-1234.html".
QString defaultFileName(qint64 login)
{
    return QStringLiteral("ReportHistory-%1.html").arg(login);
}

} // namespace AccountStatement
