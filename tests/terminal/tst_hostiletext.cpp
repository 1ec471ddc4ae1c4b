#include "client_terminal.h"

#include "formtesthelpers.h"
#include "historyfixture.h"
#include "localhttpservice.h"
#include "logger.h"
#include "modalboxcloser.h"
#include "new_order.h"
#include "opendemodlg.h"
#include "popupmenuchooser.h"
#include "symbolchartwidget.h"
#include "testsupport.h"
#include "tradeviewsfixture.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace TestSupport;

namespace {

// The broker list (port 9000) and the account service (port 9004) have fixed
// ports: this test has a loopback address of its own.
const QString kHost = QStringLiteral("127.0.0.201");
constexpr quint16 kBrokerListPort = 9000;
constexpr quint16 kAccountServicePort = 9004;
constexpr qint64 kLogin = 1001;
constexpr int kWaitMs = 10000;

// Texts Qt's rich-text engine would act on if it were given them: read a
// file it names into memory, lay out nested tables (slowly, and deeply
// enough to overflow the stack), set the font and colour of a spoof.
const QString kImage = QStringLiteral(R"(<img src="/dev/zero">)");
// Four deep stays within the longest symbol name the terminal takes.
const QString kTables = QStringLiteral("<table><tr><td>").repeated(4) + QStringLiteral("T");
const QString kFont = QStringLiteral("<font size=7 color=red>X</font>");
const QString kBold = QStringLiteral("<b>B</b>");
// What only a text that is read as markup holds as it is; shown escaped
// it holds "&lt;" instead.
const QStringList kMarkup{ kImage, QStringLiteral("<table><tr><td>"), QStringLiteral("<font size=7 color=red>"),
                           QStringLiteral("<b>B") };

// A catalogue of nothing else: the first four get the default charts.
const QStringList kSymbols{ kImage, kTables, kFont, kBold };
// Server names become folder names, so they hold no slash.
const QString kTradeServer = QStringLiteral("Live <font size=7 color=red>Spoof");
const QString kDemoServer = QStringLiteral("Demo <table><tr><td><b>B");
const QString kClientName = kBold + QStringLiteral(" Trader");
const QString kGroup = QStringLiteral("<table><tr><td>group");
const QString kMasterPassword = kImage;
const QString kInvestorPassword = kFont;
const QString kRefusal = kImage + QStringLiteral("\x1b]0;owned\x07 refused");
const QString kFailReason = kBold + QStringLiteral("\x1b[2J\x1b[3J");

bool holdsMarkup(const QString &text)
{
    return std::any_of(kMarkup.cbegin(), kMarkup.cend(), [&](const QString &m) { return text.contains(m); });
}

// A tool tip is rich text when Qt guesses so.
bool richTip(const QString &text)
{
    return holdsMarkup(text) && Qt::mightBeRichText(text);
}

QString where(const QObject *object)
{
    return QStringLiteral("%1 \"%2\"").arg(QLatin1String(object->metaObject()->className()), object->objectName());
}

void collectItemTips(const QAbstractItemModel *model, const QModelIndex &parent, const QString &view,
                     QStringList &found)
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        for (int column = 0; column < model->columnCount(parent); ++column) {
            const QModelIndex index = model->index(row, column, parent);
            for (const int role : { int(Qt::ToolTipRole), int(Qt::WhatsThisRole) }) {
                const QString text = index.data(role).toString();
                if (richTip(text))
                    found << QStringLiteral("%1 item %2,%3: %4").arg(view).arg(row).arg(column).arg(text);
            }
        }
        const QModelIndex first = model->index(row, 0, parent);
        if (model->hasChildren(first))
            collectItemTips(model, first, view, found);
    }
}

// Every place under the windows where one of the hostile texts would be
// rendered as markup: labels (message boxes show theirs in one), tool tips
// and "What's this" texts of widgets, their actions and view items.
QStringList markupRenderedIn(const QWidgetList &roots)
{
    QSet<QWidget *> seen;
    QStringList found;
    for (QWidget *root : roots) {
        QWidgetList widgets = root->findChildren<QWidget *>();
        widgets.prepend(root);
        for (QWidget *w : qAsConst(widgets)) {
            if (seen.contains(w))
                continue;
            seen.insert(w);
            if (const auto *label = qobject_cast<const QLabel *>(w)) {
                const Qt::TextFormat format = label->textFormat();
                const bool rich = format == Qt::RichText
                    || (format == Qt::AutoText && Qt::mightBeRichText(label->text()));
                if (rich && holdsMarkup(label->text()))
                    found << where(w) + QStringLiteral(": ") + label->text();
            }
            for (const QString &tip : { w->toolTip(), w->whatsThis() }) {
                if (richTip(tip))
                    found << where(w) + QStringLiteral(" tip: ") + tip;
            }
            for (const QAction *action : w->actions()) {
                if (richTip(action->toolTip()))
                    found << where(action) + QStringLiteral(" tip: ") + action->toolTip();
            }
            if (const auto *view = qobject_cast<const QAbstractItemView *>(w)) {
                if (view->model())
                    collectItemTips(view->model(), QModelIndex(), where(w), found);
            }
        }
    }
    return found;
}

QByteArray brokerList(const QList<QPair<QString, QString>> &servers)
{
    QJsonArray list;
    for (const auto &server : servers)
        list.append(QJsonObject{ { "name", server.first }, { "ipaddr", server.second }, { "brokerId", 1 } });
    return QJsonDocument(QJsonArray{ QJsonObject{ { "name", kBold + QStringLiteral(" Broker") }, { "servers", list } } })
        .toJson();
}

// The day's log file as the logger writes it.
QStringList journalFileLines()
{
    QFile file(QDir(Logger::instance()->logFolder())
                   .absoluteFilePath(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + ".log"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A main window whose every outside text is hostile: the broker list, the
// login reply, the catalogue, the trades, a trade verdict and a demo account
// from the account service.
struct HostileTerminal
{
    LocalHttpService brokers;
    LocalHttpService accounts;
    std::unique_ptr<LoggedInTerminal> t;

    QString failure; // the step that failed
    Client_Terminal *window() const { return t->window.get(); }
    bool fail(const char *step)
    {
        failure = QLatin1String(step);
        return false;
    }

    // Logs in through the login dialog to the server of the list, takes the
    // catalogue (and so the four default charts), a tick of each symbol and
    // three trades.
    bool start()
    {
        if (!brokers.listen(QHostAddress(kHost), kBrokerListPort)
            || !accounts.listen(QHostAddress(kHost), kAccountServicePort))
            return fail("the broker list's or the account service's port is taken");
        // The list names the trade server, whose port is known once it listens.
        brokers.holdAnswers();
        accounts.answerWith(200, QJsonDocument(QJsonObject{ { "login", 700001 },
                                                            { "master_password", kMasterPassword },
                                                            { "investor_password", kInvestorPassword },
                                                            { "name", kClientName },
                                                            { "group", kGroup } })
                                     .toJson());
        t = std::make_unique<LoggedInTerminal>();
        LocalTradeServer::LoginReply reply;
        reply.name = kClientName;
        reply.group = kGroup;
        t->server.setLoginReply(reply);
        if (!t->server.listen() || !QTest::qWaitFor([&] { return brokers.heldCount() == 1; }, kWaitMs))
            return fail("the window asked for no broker list");
        brokers.answerHeld(200, brokerList({ { kTradeServer, QStringLiteral("127.0.0.1:%1").arg(t->server.port()) },
                                             { kDemoServer, kHost + QStringLiteral(":7000") } }));
        if (!QTest::qWaitFor([&] { return window()->servers().size() == 2; }, kWaitMs) || !t->showWindow())
            return fail("the broker list never arrived");
        t->loginThroughDialog(kLogin, QStringLiteral("secret"), kTradeServer);
        if (!QTest::qWaitFor([&] { return window()->loggedInAccount() == kLogin; }, kWaitMs))
            return fail("the login never arrived");

        QList<CatalogueSymbol> catalogue;
        for (const QString &symbol : kSymbols)
            catalogue.append(CatalogueSymbol{ symbol, 5, kFont + QStringLiteral(" description"), kBold });
        if (!t->sendCatalogue(catalogue)
            || !QTest::qWaitFor([&] { return window()->findChildren<SymbolChartWidget *>().size() == 4; }, kWaitMs))
            return fail("the catalogue or its four charts never came");
        for (const QString &symbol : kSymbols) {
            if (!t->sendTick(LoggedInTerminal::tick(symbol, 1.10012, 1.10025)))
                return fail("a tick was not taken");
        }
        t->server.sendJson(positionsMessage({ positionJson(501, kImage, "buy", 0.1, 1.1, 5),
                                              positionJson(502, kBold, "sell", 0.2, 1.1001, 5) },
                                            10000));
        t->server.sendJson(ordersMessage({ orderJson(601, kFont, 2, 0.1, 1.05, 5) }));
        return QTest::qWaitFor([&] { return tradeTable(window())->rowCount() >= 3; }, kWaitMs)
            || fail("the trades never showed");
    }

    // The trader opens New Order from the market watch and buys; the server
    // refuses with texts of its own.
    bool refuseAnOrder()
    {
        t->doubleClickMarketRow(t->marketWatchRow(kBold));
        auto *dialog = window()->findChild<New_Order *>();
        if (!QTest::qWaitFor([&] { return dialog->isVisible(); }, kWaitMs))
            return fail("New Order did not open");
        const int before = t->server.frames().filter(QStringLiteral(R"("req_code":4)")).size();
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("buyButton")), Qt::LeftButton);
        if (!QTest::qWaitFor(
                [&] { return t->server.frames().filter(QStringLiteral(R"("req_code":4)")).size() > before; },
                kWaitMs))
            return fail("the order was not sent");
        t->server.sendJson(QJsonObject{ { "res_code", 7 },
                                        { "status", 10019 },
                                        { "type", 0 },
                                        { "order_type", 0 },
                                        { "price", 1.1 },
                                        { "msg", kRefusal },
                                        { "fail_reason", kFailReason } });
        auto *verdict = dialog->findChild<QLabel *>(QStringLiteral("responseLabel"));
        return QTest::qWaitFor([&] { return verdict->text().startsWith(kRefusal); }, kWaitMs)
            || fail("the verdict was not shown");
    }

    // The trader opens a demo account on the demo server of the list.
    bool openDemoAccount()
    {
        if (!FormTestHelpers::clickToolBarButton(window(), QStringLiteral("actionOpenDemo")))
            return fail("no Open Demo button to click");
        auto *demo = window()->findChild<OpenDemoDlg *>();
        if (!QTest::qWaitFor([&] { return demo->isVisible(); }, kWaitMs))
            return fail("the demo account dialog did not open");
        auto *servers = demo->findChild<QComboBox *>(QStringLiteral("cbServer"));
        servers->setCurrentIndex(servers->findText(kDemoServer));
        const QList<QPair<const char *, QString>> fields{ { "txtFirstName", kBold },
                                                          { "txtLastName", kFont },
                                                          { "txtEmail", QStringLiteral("a@example.org") },
                                                          { "txtPhoneNumber", QStringLiteral("+441234567890") } };
        for (const auto &field : fields)
            QTest::keyClicks(demo->findChild<QLineEdit *>(QLatin1String(field.first)), field.second);
        auto *agree = demo->findChild<QCheckBox *>(QStringLiteral("chk_Agree"));
        QTest::mouseClick(agree, Qt::LeftButton, Qt::NoModifier, QPoint(2, agree->height() / 2));
        QTest::mouseClick(demo->findChild<QPushButton *>(QStringLiteral("btnRegister")), Qt::LeftButton);
        auto *password = demo->findChild<QLabel *>(QStringLiteral("lblPassword"));
        return QTest::qWaitFor([&] { return password->text() == kMasterPassword; }, kWaitMs)
            || fail("the demo account was not shown");
    }
};

QLabel *labelOf(const QWidget *parent, const char *name)
{
    return parent->findChild<QLabel *>(QLatin1String(name));
}

} // namespace

// Whatever a server, a file or the trader hands the terminal is shown as the
// text it is, wherever it lands: never read as markup, which would let a
// symbol name make Qt read a device into memory, freeze the window laying
// out tables, or spoof a title.
class tst_HostileText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qputenv("QUOLBIN_BROKER_HOST", kHost.toLatin1()); }
    void init() { resetConfigRoot(); }

    void noOutsideTextIsRenderedAsMarkup()
    {
        HostileTerminal session;
        QVERIFY2(session.start(), qPrintable(session.failure));
        QVERIFY2(session.refuseAnOrder(), qPrintable(session.failure));
        QVERIFY2(session.openDemoAccount(), qPrintable(session.failure));
        Client_Terminal *window = session.window();

        const QStringList rendered = markupRenderedIn(QApplication::topLevelWidgets());
        QVERIFY2(rendered.isEmpty(), qPrintable(rendered.join(QLatin1Char('\n'))));

        // The texts did arrive, and are shown as they came.
        QCOMPARE(window->windowTitle(), QStringLiteral("%1 (%2, %3)").arg(kClientName).arg(kLogin).arg(kTradeServer));
        QStringList charted;
        for (const SymbolChartWidget *chart : window->findChildren<SymbolChartWidget *>()) {
            charted << chart->symbol();
            QCOMPARE(chart->windowTitle(), chart->symbol() + QStringLiteral(", H1"));
            QStringList captions;
            for (const QLabel *label : chart->findChildren<QLabel *>()) {
                if (label->text().startsWith(QLatin1String("Chart: ")))
                    captions << label->text();
            }
            QCOMPARE(captions, QStringList{ QStringLiteral("Chart: %1 Time Frame: H1").arg(chart->symbol()) });
        }
        std::sort(charted.begin(), charted.end());
        QStringList expected = kSymbols;
        std::sort(expected.begin(), expected.end());
        QCOMPARE(charted, expected);

        const auto *order = window->findChild<New_Order *>();
        QCOMPARE(labelOf(order, "serverNameLabel")->text(), kTradeServer);
        QCOMPARE(labelOf(order, "clientNameLabel")->text(), kClientName);
        QCOMPARE(labelOf(order, "responseLabel")->text(), kRefusal + QStringLiteral(" - ") + kFailReason);

        const auto *demo = window->findChild<OpenDemoDlg *>();
        QCOMPARE(labelOf(demo, "lblPassword")->text(), kMasterPassword);
        QCOMPARE(labelOf(demo, "lblPassword1")->text(), kInvestorPassword);
        QCOMPARE(labelOf(demo, "lblServerName")->text(), kDemoServer);
    }

    // The file keeps one line per event whatever the server sent, and none
    // of its bytes acts on the terminal or viewer that shows the file.
    void theJournalFileKeepsServerBytesInert()
    {
        HostileTerminal session;
        QVERIFY2(session.start(), qPrintable(session.failure));
        QVERIFY2(session.refuseAnOrder(), qPrintable(session.failure));
        const auto verdictLine = [] {
            const QStringList lines = journalFileLines().filter(QStringLiteral("\tTrade Response\tResponse received"));
            return lines.isEmpty() ? QString() : lines.last();
        };
        QTRY_VERIFY_WITH_TIMEOUT(!verdictLine().isEmpty(), kWaitMs);
        QVERIFY2(verdictLine().endsWith(QStringLiteral("\tResponse received: Not enough money Type is: 0, Message: ")
                                        + kImage + QStringLiteral("\\x1b]0;owned\\x07 refused")),
                 qPrintable(verdictLine()));
        for (const QString &line : journalFileLines()) {
            const QString fields = QString(line).remove(QLatin1Char('\t'));
            QVERIFY2(std::none_of(fields.cbegin(), fields.cend(),
                                  [](QChar c) { return c.category() == QChar::Other_Control; }),
                     qPrintable(line));
        }
    }

    // A message box shows a path the trader typed as it is.
    void aMessageBoxShowsATypedPathAsItIs()
    {
        HistoryTerminal t;
        QVERIFY(t.start());
        LocalFileOpener opener;
        QTemporaryDir folder;
        // A folder that does not exist: the statement cannot be saved there.
        const QString path = folder.filePath(kTables + QLatin1Char('/') + kFont + QStringLiteral(".html"));
        ModalBoxCloser closer(QMessageBox::Ok);
        QStringList rendered;
        closer.setWhileOpen([&](QWidget *box, const ModalBoxCloser::Box &) {
            // Typed into the name field, as the trader does.
            if (auto *dialog = qobject_cast<QFileDialog *>(box))
                dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(path);
            else
                rendered << markupRenderedIn({ box });
        });
        {
            PopupMenuChooser chooser({ QStringLiteral("Report"), QLatin1String(HistoryMenu::kStatementEntry) });
            HistoryMenu::rightClick(t.window.get());
        }
        QList<ModalBoxCloser::Box> errors;
        for (const ModalBoxCloser::Box &box : closer.boxes()) {
            if (box.title == QLatin1String("Error"))
                errors.append(box);
        }
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().text.contains(path), qPrintable(errors.first().text));
        QCOMPARE(errors.first().textFormat, Qt::PlainText);
        QVERIFY2(rendered.isEmpty(), qPrintable(rendered.join(QLatin1Char('\n'))));
        QVERIFY(opener.opened.isEmpty());
    }
};

QTEST_MAIN(tst_HostileText)
#include "tst_hostiletext.moc"
