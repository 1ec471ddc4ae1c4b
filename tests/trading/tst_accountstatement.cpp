/*
 * Checks AccountStatement::toXhtml and AccountStatement::xmlSafe by rendering an input to bytes
 * and reading them back with StatementPage::read. The reader reports whether the page parsed, its
 * error, root namespace, title, rows of cell texts, labelled lines, each section's data rows and
 * the figure boxes. sampleInput builds the one input every check starts from, and each check
 * changes only the fields it is about; boxesOf shortens the round trip to the box map. The checks
 * cover the head and serialisation, the tables copied cell by cell, the seven boxes, hostile
 * server text, and characters XML cannot carry.
 */
#include "accountstatement.h"

#include "statementpage.h"

#include <QPainter>
#include <QTextDocument>
#include <QtTest>

namespace {

// Deals footer of the sample: Deposit, Withdraw and Swap are shown as they stand, and the negative
// Proft lands in the Loss box while Profit shows 0.00.
const QString kFooter = QStringLiteral(
    "Proft: -120.50, Credit: 0.00, Deposit: 1000.00, Withdraw: -200.00, Swap: -3.25, Commission: -7.00, Balance: 668.75");
const QString kLine = QStringLiteral(
    " Balance: 12345.67 USD, Net profit: -30.00, Equity: 12315.67 USD, Used margin: 100.00, Free margin: 12215.67");

AccountStatement::Input sampleInput()
{
    AccountStatement::Input input;
    // Above the 32-bit int range, so the Account Number line proves the login is written whole.
    input.login = 3000000000LL;
    input.clientName = QStringLiteral("Demo Trader");
    input.group = QStringLiteral("demo\\usd");
    input.server = QStringLiteral("Quolbin Reference");
    input.dated = QDate(2024, 5, 7);
    input.balance = 12345.67;
    input.accountLine = kLine;
    input.dealsFooter = kFooter;
    // Twelve cells per row; the second row has text in its first cell only, and the section must
    // read back equal to this list, empty cells included.
    input.closedPositions = {
        { "EURUSD", "3000000000", "2024-05-01 10:00:00", "buy", "0.01", "", "1.23450", "1.10000", "1.10500", "-3.00",
          "-7.00", "12345.67" },
        { "Proft: 12345.67, Credit: 0.00, Deposit: 1000.00, Withdraw: -200.00, Commission: -7.00", "", "", "", "", "",
          "", "", "", "", "", "" },
    };
    // A position row of the trade table (11 cells) and an order row, whose
    // last cell holds a button and no item.
    input.openTrades = {
        { "EURUSD", "17", "2024-05-07 09:00:00", "buy", "1.00", "1.10000", "", "", "1.10100", "-1.25", "-30.00" },
        { "GBPUSD", "40", "2024-05-07 09:10:00", "buy limit", "1.00", "1.25000", "", "", "", "Placed", "" },
    };
    return input;
}

// Renders the input and returns its boxes as label to shown text.
QMap<QString, QString> boxesOf(const AccountStatement::Input &input)
{
    return StatementPage::read(AccountStatement::toXhtml(input)).boxes;
}

} // namespace

// The account statement as the trader's browser gets it: a well-formed page
// that shows the account's particulars, the tables as the window shows them,
// and the boxes' figures to the cent, with every server text kept as text.
class tst_AccountStatement : public QObject
{
    Q_OBJECT

private slots:
    void thePageIsWellFormedXhtmlWithTheAccountsParticulars()
    {
        const QByteArray bytes = AccountStatement::toXhtml(sampleInput());
        // The head must match byte for byte: doctype, XHTML namespace, both language attributes,
        // the UTF-8 content-type meta and the title, with no XML declaration ahead of it.
        QVERIFY(bytes.startsWith("<!DOCTYPE html><html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\" "
                                 "xml:lang=\"en\"><head><meta http-equiv=\"Content-Type\" "
                                 "content=\"text/html; charset=utf-8\"/><title>Test Page</title>"));
        // The whole page is written on a single line.
        QVERIFY(!bytes.contains('\n'));
        QVERIFY(!bytes.startsWith("<?xml"));
        // A short form of an element that needs content opens it for an HTML reader.
        for (const char *open : { "<td/>", "<div/>", "<b/>", "<th/>" })
            QVERIFY2(!bytes.contains(open), open);
        // The spacing cell must carry an explicit end tag for the reason given above.
        QVERIFY(bytes.contains("<td colspan=\"14\" style=\"height: 10px;\"></td>"));
        // Exactly five spacer rows are written in the short form.
        QCOMPARE(bytes.count("<tr height=\"30px\"/>"), 5);

        const StatementPage page = StatementPage::read(bytes);
        // Parsing as XML proves the page well-formed; on failure the parser's message is printed.
        QVERIFY2(page.wellFormed, qPrintable(page.error));
        QCOMPARE(page.rootNamespace, QStringLiteral("http://www.w3.org/1999/xhtml"));
        QCOMPARE(page.title, QStringLiteral("Test Page"));
        // Title and date share the first row's single cell text with nothing between them, the
        // date written day-month-year: 7 May 2024 reads 07-05-2024.
        QCOMPARE(page.rows.value(0), QStringList{ "Account StatementDated: 07-05-2024" });
        QCOMPARE(page.line("Client Name: "), QStringLiteral("Client Name: Demo Trader"));
        // Login and group are joined by a comma and a space, and the group's backslash is kept.
        QCOMPARE(page.line("Account Number: "), QStringLiteral("Account Number: 3000000000, demo\\usd"));
        QCOMPARE(page.line("Broker Name: "), QStringLiteral("Broker Name: Quolbin Reference"));
    }

    void theTablesAreCopiedCellByCell()
    {
        const AccountStatement::Input input = sampleInput();
        const StatementPage page = StatementPage::read(AccountStatement::toXhtml(input));
        QVERIFY(page.wellFormed);
        // The header row follows the section's title row; if the title is missing, indexOf gives
        // -1 and the check compares the page's first row, so it fails rather than reading out of
        // range.
        const int closedHeader = page.rows.indexOf(QStringList{ "Closed Positions" }) + 1;
        QCOMPARE(page.rows.value(closedHeader),
                 (QStringList{ "Symbol", "Ticket", "Time", "Type", "Volume", "S / L", "T / P", "Price (Open)",
                               "Price", "Swap", "Commission", "Profit" }));
        // section yields the data rows below the header, which must equal the input rows exactly.
        QCOMPARE(page.section("Closed Positions"), input.closedPositions);

        const int openHeader = page.rows.indexOf(QStringList{ "Open Positions" }) + 1;
        // The open table orders its columns differently from the closed one: Open Price comes
        // right after Volume and Commission is last.
        QCOMPARE(page.rows.value(openHeader),
                 (QStringList{ "Symbol", "Ticket", "Time", "Type", "Volume", "Open Price", "S / L", "T / P",
                               "Current Price", "Swap", "Profit", "Commission" }));
        // Twelve cells each: the trade table has no commission column.
        const QList<QStringList> open = page.section("Open Positions");
        QCOMPARE(open.size(), 2);
        for (int row = 0; row < open.size(); ++row)
            QCOMPARE(open.at(row), QStringList(input.openTrades.at(row)) << QString());
    }

    void theBoxesShowTheFiguresToTheCent_data()
    {
        QTest::addColumn<double>("balance");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("footer");
        QTest::addColumn<QStringList>("expected"); // Balance, Deposit, Withdraw, Equity, Profit, Loss, Swap

        // Proft -120.50 is a loss: Profit shows 0.00, Loss -120.50, and the cents survive
        // formatting.
        QTest::newRow("a loss, cents kept") << 12345.67 << kLine << kFooter
                                            << QStringList{ "12345.67", "1000.00", "-200.00", "12315.67", "0.00",
                                                            "-120.50", "-3.25" };
        // A positive Proft fills Profit and leaves Loss at 0.00; Balance reads 1000.00 from the
        // input, not the line's 12345.67.
        QTest::newRow("a profit")
            << 1000.0 << kLine
            << "Proft: 45.50, Credit: 0.00, Deposit: 1000.00, Withdraw: 0.00, Swap: 0.00, Commission: 0.00, Balance: 1045.50"
            << QStringList{ "1000.00", "1000.00", "0.00", "12315.67", "45.50", "0.00", "0.00" };
        // Large amounts keep two decimals with no exponent or grouping: 2500000.0 shows as
        // 2500000.00.
        QTest::newRow("two and a half million in full")
            << 2500000.0 << " Balance: 2500000.00 USD, Net profit: 0.00, Equity: 2500000.00 USD, Used margin: 0.00, "
                            "Free margin: 2500000.00"
            << kFooter << QStringList{ "2500000.00", "1000.00", "-200.00", "2500000.00", "0.00", "-120.50", "-3.25" };
        // Markup around the line and an extra Credit field ahead of Used margin still leave Equity
        // readable as -400.00.
        QTest::newRow("the red line of a margin call with credit")
            << 100.0
            << "<font color='red'> Balance: 100.00 USD, Net profit: -500.00, Equity: -400.00 USD, Credit: 50.00, Used "
               "margin: 600.00, Free margin: -950.00 (soft margin call)</font>"
            << kFooter << QStringList{ "100.00", "1000.00", "-200.00", "-400.00", "0.00", "-120.50", "-3.25" };
        // With no footer, every box fed by it is empty rather than 0.00.
        QTest::newRow("no history yet: no footer")
            << 500.0 << kLine << QString() << QStringList{ "500.00", "", "", "12315.67", "", "", "" };
        // With no line, only Equity is empty; the footer boxes are unaffected.
        QTest::newRow("no account line yet") << 0.0 << QString() << kFooter
                                             << QStringList{ "0.00", "1000.00", "-200.00", "", "0.00", "-120.50",
                                                             "-3.25" };
        // A line that stops after Net profit gives no Equity.
        QTest::newRow("a line of two fields") << 0.0 << " Balance: 1.00 USD, Net profit: 0.00" << kFooter
                                              << QStringList{ "0.00", "1000.00", "-200.00", "", "0.00", "-120.50",
                                                              "-3.25" };
        // Amounts that do not parse leave their boxes empty; Balance still shows 0.00 because it
        // comes from the double, not the text.
        QTest::newRow("amounts that are no numbers")
            << 0.0 << " Balance: x USD, Net profit: y, Equity: lots USD" << "Proft: , Credit: , Deposit: nan, Withdraw"
            << QStringList{ "0.00", "", "", "", "", "", "" };
    }

    void theBoxesShowTheFiguresToTheCent()
    {
        QFETCH(double, balance);
        QFETCH(QString, line);
        QFETCH(QString, footer);
        QFETCH(QStringList, expected);
        AccountStatement::Input input = sampleInput();
        input.balance = balance;
        input.accountLine = line;
        input.dealsFooter = footer;
        const QMap<QString, QString> boxes = boxesOf(input);
        const QStringList labels = { "Balance", "Deposit", "Withdraw", "Equity", "Profit", "Loss", "Swap" };
        // Exactly seven boxes, so an extra or misnamed label fails here.
        QCOMPARE(boxes.keys().size(), labels.size());
        for (int i = 0; i < labels.size(); ++i)
            QCOMPARE(labels.at(i) + QLatin1Char('=') + boxes.value(labels.at(i)), labels.at(i) + QLatin1Char('=') + expected.at(i));
    }

    void serverTextsCannotBreakOrInjectIntoThePage()
    {
        AccountStatement::Input input = sampleInput();
        // Control characters, lone surrogates and U+FFFE must all be dropped, leaving abcde as the
        // Client Name check expects.
        const QString control = QStringLiteral("a\x01" "b\x0b" "c\x1f" "d") + QChar(0xD800) + QStringLiteral("e")
                              + QChar(0xFFFE) + QChar(0xDC00);
        input.clientName = QStringLiteral("<script>alert('x')</script>") + control;
        input.group = QStringLiteral("\"demo\" & <b>bold</b>");
        // Closes a CDATA section and opens an img; it must read back as plain text, leaving the
        // logo as the page's only img element.
        input.server = QStringLiteral("]]><img src=x onerror=alert(1)>");
        // The trailing NUL is dropped on the way, since the section check below expects the markup
        // text alone.
        input.closedPositions[0][0] = QStringLiteral("EUR<i>USD</i>") + QChar(0);
        // Tries to close the cell, row and table from inside an open-trade cell.
        input.openTrades[0][3] = QStringLiteral("</td></tr></table><script>x</script>");

        const QByteArray bytes = AccountStatement::toXhtml(input);
        const StatementPage page = StatementPage::read(bytes);
        QVERIFY2(page.wellFormed, qPrintable(page.error));
        // The raw bytes hold no script tag at all, so markup in server text is escaped, not merely
        // balanced.
        QVERIFY(!bytes.contains("<script"));
        QVERIFY(!page.elementNames.contains(QStringLiteral("script")));
        QVERIFY(!page.elementNames.contains(QStringLiteral("i")));
        QCOMPARE(page.elementNames.count(QStringLiteral("img")), 1); // the logo only
        // Read back, each hostile text equals its input once unusable characters are gone.
        QCOMPARE(page.line("Client Name: "), QStringLiteral("Client Name: <script>alert('x')</script>abcde"));
        QCOMPARE(page.line("Account Number: "), QStringLiteral("Account Number: 3000000000, \"demo\" & <b>bold</b>"));
        QCOMPARE(page.line("Broker Name: "), QStringLiteral("Broker Name: ]]><img src=x onerror=alert(1)>"));
        QCOMPARE(page.section("Closed Positions").value(0).value(0), QStringLiteral("EUR<i>USD</i>"));
        QCOMPARE(page.section("Open Positions").value(0).value(3), QStringLiteral("</td></tr></table><script>x</script>"));
    }

    void onlyCharactersXmlCanCarryAreKept_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        const QString emoji = QString::fromUtf8("\xF0\x9F\x92\xB0"); // a surrogate pair
        // Tab, line feed and carriage return are the control characters that stay.
        QTest::newRow("tab and line breaks") << "a\tb\nc\rd" << "a\tb\nc\rd";
        // Non-ASCII letters and a complete surrogate pair pass through unchanged.
        QTest::newRow("letters beyond ASCII") << QString::fromUtf8("Müller İş ") + emoji << QString::fromUtf8("Müller İş ") + emoji;
        // NUL, backspace and escape are dropped.
        QTest::newRow("control characters") << QString(QChar(0)) + "a\x08" "b\x1b" << "ab";
        // A high surrogate not followed by a low one is dropped while the next letter stays.
        QTest::newRow("a lone high surrogate, then a letter") << QString(QChar(0xD83D)) + "x" << "x";
        // A low surrogate with no high one ahead of it is dropped.
        QTest::newRow("a lone low surrogate") << "x" + QString(QChar(0xDCB0)) << "x";
        // A high surrogate with nothing after it has no partner and is dropped.
        QTest::newRow("a high surrogate at the end") << "x" + QString(QChar(0xD83D)) << "x";
        // U+FFFE and U+FFFF are dropped wherever they stand.
        QTest::newRow("the two non-characters") << QString(QChar(0xFFFE)) + "y" + QChar(0xFFFF) << "y";
    }

    void onlyCharactersXmlCanCarryAreKept()
    {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        // xmlSafe is called directly, with no page rendered.
        QCOMPARE(AccountStatement::xmlSafe(text), kept);
    }

    // Not a check: the page rendered as rich text, to look at (a browser
    // shows the flex header and the rounded boxes besides).
    void lookAtIt()
    {
        QTextDocument document;
        document.setHtml(QString::fromUtf8(AccountStatement::toXhtml(sampleInput())));
        // A fixed width lets the document lay out and report its height before the image is sized.
        document.setTextWidth(1000);
        QImage image(document.size().toSize(), QImage::Format_ARGB32);
        // Filled white first since a new QImage's pixel data is uninitialised.
        image.fill(Qt::white);
        QPainter painter(&image);
        document.drawContents(&painter);
        // Painting ends before the image is saved.
        painter.end();
        // Written to the working directory; only the save's success is checked.
        QVERIFY(image.save(QStringLiteral("statement-textdocument.png")));
    }
};

QTEST_MAIN(tst_AccountStatement)
#include "tst_accountstatement.moc"
