#include "client_terminal.h"

#include "historyfixture.h"
#include "popupmenuchooser.h"
#include "startup.h"
#include "testsupport.h"
#include "tradeviewsfixture.h"

#include <QHeaderView>
#include <QPaintEngine>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextItem>
#include <QtTest>

#include <memory>

using namespace TestSupport;

namespace {

constexpr qint64 kAccount = 1001;
// The market watch's change columns, hidden until the trader shows them.
constexpr int kChangeHigh = 7;
constexpr int kChangeLow = 8;
// Half a pixel either way: text is placed at fractions of a pixel.
constexpr qreal kTolerance = 0.5;

// What a widget paints that can cut a text: each text as the style drew it
// (the string, and where, in the font it was drawn in) and each pixmap (the
// icons beside the texts). Nothing is drawn anywhere.
class PaintRecorder : public QPaintDevice
{
public:
    struct Text
    {
        QString text;
        QRectF rect;
    };

    explicit PaintRecorder(QSize size)
        : size(size)
        , engine(this)
    {
    }

    QPaintEngine *paintEngine() const override { return const_cast<Engine *>(&engine); }

    QList<Text> texts;
    QList<QRectF> pixmaps;

protected:
    // The screen's, so that fonts are laid out as on the screen.
    int metric(PaintDeviceMetric metric) const override
    {
        const QScreen *screen = QGuiApplication::primaryScreen();
        const int dpiX = qRound(screen->logicalDotsPerInchX());
        const int dpiY = qRound(screen->logicalDotsPerInchY());
        switch (metric) {
        case PdmWidth:
            return size.width();
        case PdmHeight:
            return size.height();
        case PdmWidthMM:
            return qRound(size.width() * 25.4 / dpiX);
        case PdmHeightMM:
            return qRound(size.height() * 25.4 / dpiY);
        case PdmNumColors:
            return std::numeric_limits<int>::max();
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmPhysicalDpiX:
            return dpiX;
        case PdmDpiY:
        case PdmPhysicalDpiY:
            return dpiY;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        explicit Engine(PaintRecorder *recorder)
            : QPaintEngine(QPaintEngine::AllFeatures)
            , recorder(recorder)
        {
        }
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        Type type() const override { return QPaintEngine::User; }

        void drawTextItem(const QPointF &p, const QTextItem &item) override
        {
            const QRectF rect(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent());
            recorder->texts.append({ item.text(), state->transform().mapRect(rect) });
        }
        void drawPixmap(const QRectF &r, const QPixmap &, const QRectF &) override
        {
            recorder->pixmaps.append(state->transform().mapRect(r));
        }
        void drawImage(const QRectF &r, const QImage &, const QRectF &, Qt::ImageConversionFlags) override
        {
            recorder->pixmaps.append(state->transform().mapRect(r));
        }
        void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint *, int, PolygonDrawMode) override {}
        void drawRects(const QRectF *, int) override {}
        void drawRects(const QRect *, int) override {}
        void drawLines(const QLineF *, int) override {}
        void drawLines(const QLine *, int) override {}
        void drawEllipse(const QRectF &) override {}
        void drawEllipse(const QRect &) override {}
        void drawPoints(const QPointF *, int) override {}
        void drawPoints(const QPoint *, int) override {}

    private:
        PaintRecorder *recorder;
    };

    QSize size;
    Engine engine;
};

// The texts painted in `area` (table coordinates), left to right, joined.
struct Painted
{
    QString text;
    qreal left = 0;
    qreal right = 0;
    qreal top = 0;
    qreal bottom = 0;
};

Painted paintedIn(const PaintRecorder &recorder, const QRect &area)
{
    QList<PaintRecorder::Text> inside;
    for (const PaintRecorder::Text &text : recorder.texts) {
        const QPointF start(text.rect.left() + 1, text.rect.center().y());
        if (area.contains(start.toPoint()))
            inside.append(text);
    }
    std::sort(inside.begin(), inside.end(), [](const auto &a, const auto &b) { return a.rect.left() < b.rect.left(); });
    Painted painted;
    for (const PaintRecorder::Text &text : qAsConst(inside)) {
        if (painted.text.isEmpty()) {
            painted.left = text.rect.left();
            painted.top = text.rect.top();
            painted.bottom = text.rect.bottom();
        }
        painted.text += text.text;
        painted.right = qMax(painted.right, text.rect.right());
        painted.top = qMin(painted.top, text.rect.top());
        painted.bottom = qMax(painted.bottom, text.rect.bottom());
    }
    return painted;
}

// Where the style puts a header section's label: within its margins, and
// clear of the sort indicator where the section shows one.
QRect headerLabelRoom(const QHeaderView *header, int section, const QRect &rect)
{
    QStyleOptionHeader option;
    option.initFrom(header);
    option.state |= QStyle::State_Horizontal | QStyle::State_Raised;
    option.orientation = Qt::Horizontal;
    option.rect = rect;
    option.section = section;
    option.text = header->model()->headerData(section, Qt::Horizontal).toString();
    if (header->isSortIndicatorShown() && header->sortIndicatorSection() == section)
        option.sortIndicator = header->sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                                    : QStyleOptionHeader::SortUp;
    return header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header);
}

// Every header and cell text of the column that the table paints cut,
// elided or under an icon, with what it was painted as and where.
QStringList cutsOfColumn(QTableWidget *table, int column, const PaintRecorder &recorder)
{
    QStringList cuts;
    const QHeaderView *header = table->horizontalHeader();
    const QString title = header->model()->headerData(column, Qt::Horizontal).toString();
    const QRect section(header->pos() + QPoint(header->sectionViewportPosition(column), 0),
                        QSize(header->sectionSize(column), header->height()));
    const QRect room = headerLabelRoom(header, column, section);
    const Painted painted = paintedIn(recorder, section);
    if (painted.text != title || painted.left < room.left() - kTolerance
        || painted.right > room.left() + room.width() + kTolerance)
        cuts.append(QStringLiteral("header \"%1\" painted as \"%2\" from %3 to %4, its room %5 to %6")
                        .arg(title, painted.text)
                        .arg(painted.left, 0, 'f', 1)
                        .arg(painted.right, 0, 'f', 1)
                        .arg(room.left())
                        .arg(room.left() + room.width()));

    const QPoint viewport = table->viewport()->pos();
    for (int row = 0; row < table->rowCount(); ++row) {
        const QModelIndex index = table->model()->index(row, column);
        // A cell spanned from the left is the span's.
        if (table->columnSpan(row, column) > 1 && column > 0 && table->columnSpan(row, column - 1) > 1)
            continue;
        const QRect cell = table->visualRect(index).translated(viewport);
        if (!table->viewport()->rect().translated(viewport).intersects(cell))
            continue;
        const QString text = index.data().toString();
        if (text.isEmpty())
            continue;
        const Painted shown = paintedIn(recorder, cell);
        bool covered = false;
        for (const QRectF &pixmap : recorder.pixmaps) {
            covered = covered
                || (cell.contains(pixmap.center().toPoint()) && pixmap.left() > shown.left
                    && pixmap.left() < shown.right - kTolerance);
        }
        if (shown.text != text || shown.left < cell.left() - kTolerance
            || shown.right > cell.left() + cell.width() + kTolerance || covered)
            cuts.append(QStringLiteral("row %1 \"%2\" painted as \"%3\" from %4 to %5 in a cell from %6 to %7%8")
                            .arg(row)
                            .arg(text, shown.text)
                            .arg(shown.left, 0, 'f', 1)
                            .arg(shown.right, 0, 'f', 1)
                            .arg(cell.left())
                            .arg(cell.left() + cell.width())
                            .arg(covered ? QStringLiteral(", under an icon") : QString()));
        // Its line whole: a row sized for a smaller font cuts the text's top
        // and bottom.
        if (shown.top < cell.top() - kTolerance || shown.bottom > cell.top() + cell.height() + kTolerance)
            cuts.append(QStringLiteral("row %1 \"%2\" painted from y %3 to %4 in a row from %5 to %6")
                            .arg(row)
                            .arg(text)
                            .arg(shown.top, 0, 'f', 1)
                            .arg(shown.bottom, 0, 'f', 1)
                            .arg(cell.top())
                            .arg(cell.top() + cell.height()));
    }
    for (QString &cut : cuts)
        cut.prepend(QStringLiteral("column \"%1\": ").arg(title));
    return cuts;
}

// Every column's header and texts as the table paints them, each column
// scrolled into view first where the table scrolls sideways.
QStringList cutsOf(QTableWidget *table)
{
    QStringList cuts;
    for (int column = 0; column < table->columnCount(); ++column) {
        if (table->isColumnHidden(column))
            continue;
        if (table->rowCount() > 0)
            table->scrollTo(table->model()->index(0, column));
        PaintRecorder recorder(table->size());
        table->render(&recorder);
        cuts += cutsOfColumn(table, column, recorder);
    }
    return cuts;
}

// The trader's click on a tab of the tab widget that holds `page`.
bool clickTabOf(QWidget *window, QWidget *page)
{
    for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->widget(i) == page || tabs->widget(i)->isAncestorOf(page)) {
                QTabBar *bar = tabs->tabBar();
                QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(i).center());
                return tabs->currentIndex() == i;
            }
        }
    }
    return false;
}

// A symbol whose price has five figures before the point, and one of the
// day's extremes that moved.
QJsonObject indexTick(double bid, double ask)
{
    QJsonObject tick = LoggedInTerminal::tick(QStringLiteral("US30"), bid, ask, 2);
    tick[QStringLiteral("ask_high")] = ask + 150.5;
    tick[QStringLiteral("bid_low")] = bid - 98.75;
    return tick;
}

} // namespace

// Every table of the main window shows each column's header and the texts of
// its rows whole on desktops at 100 %, 150 % and 200 % (the test runs at 96,
// 144 and 192 font DPI, with the program's start-up font and scaling): as
// the table's style paints them, in the header's font within its margins and
// clear of a sort indicator, in each item's font clear of the icons beside
// it. The window is logged in with prices of two to five decimals, trades
// with their full open times, and a history; most rows with an index of five
// figures too, whose prices grow while the window is on screen.
class tst_TableColumns : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qputenv("QUOLBIN_BROKER_HOST", "127.0.0.157");
        // What the program does before it builds the window, but in this
        // test's own folder.
        const QString ownFolder = QDir::currentPath();
        scale = prepareApplication();
        QDir::setCurrent(ownFolder);
    }

    void cleanupTestCase() { terminal.reset(); }

    void everyColumnShowsItsHeaderAndItsTextsWhole_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("window");
        QTest::addColumn<QString>("historyEntry"); // the history menu's entry that shows it
        QTest::newRow("market watch: prices of 2 to 5 decimals, an index above 10,000, the time, the changes")
            << "symbolTableWidget" << int(WithIndex) << QString();
        QTest::newRow("trade table: full open times, prices, swaps, profits and the close controls")
            << "tradeTableWidget" << int(WithIndex) << QString();
        QTest::newRow("exposure: volumes, mean prices and the Summary in bold")
            << "netTableWidget" << int(WithIndex) << QString();
        QTest::newRow("closed positions: a ticket above 2^31, times, and the footer")
            << "positionTableWidget" << int(WithIndex) << "Positions";
        QTest::newRow("history orders") << "orderTableWidget" << int(WithIndex) << "Orders";
        QTest::newRow("deals: balance deals with comments, and the footer")
            << "dealTableWidget" << int(WithIndex) << "Deals";
        QTest::newRow("journal: times to the millisecond, sources, a sort indicator")
            << QString() << int(WithIndex) << QString();
        QTest::newRow("market watch of currencies without its time: the headers are its widest texts")
            << "symbolTableWidget" << int(CurrenciesWithoutTime) << QString();
    }

    void everyColumnShowsItsHeaderAndItsTextsWhole()
    {
        QFETCH(QString, table);
        QFETCH(int, window);
        QFETCH(QString, historyEntry);
        if (!terminal || loaded != window)
            QVERIFY(load(Window(window)));
        QWidget *main = terminal->window.get();
        QTableWidget *shown = nullptr;
        if (table.isEmpty()) {
            // The journal's table, the one in the page of that name.
            for (QTabWidget *tabs : main->findChildren<QTabWidget *>()) {
                for (int i = 0; i < tabs->count(); ++i) {
                    if (tabs->tabText(i) == QLatin1String("Journal"))
                        shown = tabs->widget(i)->findChild<QTableWidget *>();
                }
            }
        } else {
            shown = main->findChild<QTableWidget *>(table);
        }
        QVERIFY(shown);
        QVERIFY(clickTabOf(main, shown));
        if (!historyEntry.isEmpty() && !shown->isVisible()) {
            PopupMenuChooser chooser({ historyEntry });
            HistoryMenu::rightClick(main);
            QVERIFY(chooser.waitForMenus(1));
        }
        QTRY_VERIFY(shown->isVisible());
        QVERIFY(shown->rowCount() > 0);
        // What the window does before it paints: the layouts and fits it
        // has posted.
        QCoreApplication::sendPostedEvents();
        QVERIFY(main->grab().save(QStringLiteral("%1-%2-%3dpi.png")
                                      .arg(table.isEmpty() ? QStringLiteral("journal") : table)
                                      .arg(window)
                                      .arg(qRound(96 * scale))));

        const QStringList cuts = cutsOf(shown);
        QVERIFY2(cuts.isEmpty(), qPrintable(cuts.join(QLatin1String("; "))));
    }

private:
    enum Window {
        // Every table filled, an index among the symbols, the market
        // watch's change columns shown.
        WithIndex,
        // Currencies and gold alone, the market watch's time column hidden
        // before the window shows.
        CurrenciesWithoutTime
    };

    // A window logged in and on screen with every table filled, as the
    // program starts it.
    bool load(Window window)
    {
        terminal.reset();
        TestSupport::resetConfigRoot();
        terminal = std::make_unique<HistoryTerminal>();
        loaded = window;
        const bool withIndex = window == WithIndex;
        HistoryTerminal &t = *terminal;
        // The window built, then scaled to the screen.
        scaleWidgetFonts(t.window.get(), scale);
        QList<CatalogueSymbol> catalogue = { { "EURUSD", 5 }, { "USDJPY", 3 }, { "XAUUSD", 2 } };
        if (withIndex)
            catalogue.append({ "US30", 2 });
        if (!t.logIn(kAccount) || !t.sendCatalogue(catalogue)
            || !t.sendTick(LoggedInTerminal::tick("EURUSD", 1.08765, 1.08778))
            || !t.sendTick(LoggedInTerminal::tick("USDJPY", 151.123, 151.135, 3))
            || !t.sendTick(LoggedInTerminal::tick("XAUUSD", 2345.12, 2345.67, 2))
            || (withIndex && !t.sendTick(indexTick(9998.5, 9999.75))))
            return false;
        QJsonArray positions = { positionJson(17, "EURUSD", "sell", 1.0, 1.1, 5, { { "profit", 1221.0 } }) };
        if (withIndex)
            positions.append(positionJson(3000000001LL, "US30", "buy", 10, 9876.5, 2,
                                          { { "csize", 10 }, { "profit", -12345.67 }, { "swap", -123.45 },
                                            { "sl", 9000.25 }, { "tp", 10500.75 } }));
        t.server.sendJson(positionsMessage(positions, 123456.78, 1000));
        t.server.sendJson(ordersMessage({ orderJson(40, "XAUUSD", 7, 1.0, 2300.55, 2, { { "s_price", 2310.25 } }) }));
        if (!messagesTaken(t) || (!withIndex && !switchMarketColumn(QStringLiteral("Time"))) || !t.showWindow())
            return false;
        if (!t.sendHistory(historyMessage(
                { closedPositionJson(3000000000LL, "EURUSD", "buy", 10000, 1.1, 1.0, 5,
                                     { { "profit", -120.5 }, { "commission", -7 }, { "swap", -3 } }) },
                { historyOrderJson(41, "EURUSD", 2, 10000, 1.09, 2, 5) },
                { dealJson(30, 2, "", 1000, { { "comment", "Deposit" } }),
                  dealJson(31, 2, "", -200, { { "comment", "Withdrawal" } }),
                  dealJson(32, 0, "EURUSD", 0,
                           { { "order", 3000000000LL }, { "volume", 10000 }, { "swap", -0.25 } }) })))
            return false;
        if (!clickTabOf(t.window.get(), t.marketWatch()))
            return false;
        if (!withIndex)
            return true;
        // The index crosses 10,000 while the window is on screen: its
        // prices, and the trade's current price and profit, grow by a figure.
        if (!t.sendTick(indexTick(10001.25, 10002.5)))
            return false;
        QTableWidget *trades = tradeTable(t.window.get());
        const int row = rowOfTicket(trades, 3000000001LL);
        if (row < 0 || !QTest::qWaitFor([&] {
                return trades->item(row, TradeViews::TradeCurrentPrice)->text() == QLatin1String("10001.25");
            }))
            return false;
        // Both change columns shown, as the trader does.
        return switchMarketColumn(QStringLiteral("Change %H")) && switchMarketColumn(QStringLiteral("Change %L"))
            && !t.marketWatch()->isColumnHidden(kChangeHigh) && !t.marketWatch()->isColumnHidden(kChangeLow);
    }

    // Shows or hides a market-watch column through the row's menu, as the
    // trader does.
    bool switchMarketColumn(const QString &label)
    {
        PopupMenuChooser chooser({ QStringLiteral("Columns"), label });
        terminal->rightClickMarketRow(0);
        return chooser.waitForMenus(2);
    }

    qreal scale = 1.0;
    std::unique_ptr<HistoryTerminal> terminal;
    int loaded = -1;
};

QTEST_MAIN(tst_TableColumns)
#include "tst_tablecolumns.moc"
