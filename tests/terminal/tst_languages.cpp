/*
 * Checks that choosing a language under View > Languages retranslates the main window from the
 * translation files built into the program's resources, and that choosing English, or a file that
 * fails to load, brings English back. Each test builds a Terminal, a TradeClient with a
 * Client_Terminal on top of it, and drives the window through choose(). The other helpers read
 * texts back by object name: menu titles, actions, dock titles, tab labels and the account tree
 * header. The chosen language applies to the whole process, so Terminal switches back on
 * destruction. init() resets the config root and cleanup() clears the global readOnlyMode flag
 * that a login can set.
 */
#include "aboutdialog.h"
#include "accountsfile.h"
#include "client_terminal.h"
#include "configroot.h"
#include "logindialog.h"
#include "workspacefiles.h"

#include "formtesthelpers.h"
#include "localtradeserver.h"
#include "modalboxcloser.h"
#include "testsupport.h"
#include "tradeclient.h"

#include <QAction>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QDockWidget>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QTranslator>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Paths with a ":/" prefix are read from the Qt resource system, not from disk.
const QString kTurkishFile = QStringLiteral(":/translations/translations-turkish.qm");
const QString kArabicFile = QStringLiteral(":/translations/translations-arabic.qm");
// The translation context under which the main window's own strings are looked up.
const char kContext[] = "Client_Terminal";

// The main window over a client that never connects. It puts the window back
// to English when it goes: the language is one setting for the whole process.
struct Terminal
{
    // The client is declared first, so it is built before the window that receives its address and
    // destroyed after it.
    TradeClient client;
    Client_Terminal window{ &client };
    ~Terminal() { window.switchLanguage(QString()); }
};

// Looks for a submenu whose title is literally "Languages". The tests keep finding it after
// switching to Turkish or Arabic, so they rely on that title staying untranslated.
QMenu *languagesMenu(const Client_Terminal &window)
{
    auto *view = window.findChild<QMenu *>(QStringLiteral("menuView"));
    if (!view)
        return nullptr;
    const QList<QAction *> actions = view->actions();
    for (QAction *action : actions) {
        if (action->menu() && action->menu()->title() == QLatin1String("Languages"))
            return action->menu();
    }
    return nullptr;
}

// Chooses an entry of View > Languages as the trader does.
bool choose(const Client_Terminal &window, const QString &entry)
{
    QMenu *languages = languagesMenu(window);
    if (!languages)
        return false;
    const QList<QAction *> actions = languages->actions();
    for (QAction *action : actions) {
        if (action->text() == entry) {
            action->trigger();
            return true;
        }
    }
    return false;
}

// Returns the top-level menu titles with their '&' mnemonic markers, as the translations hold
// them.
QStringList menuBarTitles(const Client_Terminal &window)
{
    QStringList titles;
    const QList<QAction *> actions = window.findChild<QMenuBar *>(QStringLiteral("menubar"))->actions();
    for (const QAction *action : actions)
        titles << action->text();
    return titles;
}

// Returns an empty string when no action has that object name, so a wrong name fails the
// comparison instead of crashing.
QString actionText(const Client_Terminal &window, const char *name)
{
    QAction *action = FormTestHelpers::findAction(&window, QLatin1String(name));
    return action ? action->text() : QString();
}

QString actionToolTip(const Client_Terminal &window, const char *name)
{
    QAction *action = FormTestHelpers::findAction(&window, QLatin1String(name));
    return action ? action->toolTip() : QString();
}

QString dockTitle(const Client_Terminal &window, const char *name)
{
    auto *dock = window.findChild<QDockWidget *>(QLatin1String(name));
    return dock ? dock->windowTitle() : QString();
}

// A missing tab widget yields an empty list, as the loop condition checks the pointer first.
QStringList tabTexts(const Client_Terminal &window, const char *name)
{
    QStringList texts;
    auto *tabs = window.findChild<QTabWidget *>(QLatin1String(name));
    for (int i = 0; tabs && i < tabs->count(); ++i)
        texts << tabs->tabText(i);
    return texts;
}

QStringList treeHeader(const Client_Terminal &window)
{
    QStringList labels;
    auto *tree = window.findChild<QTreeWidget *>(QStringLiteral("accountTreeWidget"));
    for (int i = 0; tree && i < tree->columnCount(); ++i)
        labels << tree->headerItem()->text(i);
    return labels;
}

// The texts the form sets, read off a window that shows them in English.
QStringList formTexts(const Client_Terminal &window, int *actionCount)
{
    QStringList texts;
    *actionCount = 0;
    const QList<QAction *> actions = window.findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly);
    for (const QAction *action : actions) {
        if (!action->objectName().startsWith(QLatin1String("action")))
            continue;
        ++*actionCount;
        texts << action->text() << action->toolTip();
        const QString shortcut = action->shortcut().toString(QKeySequence::PortableText);
        if (!shortcut.isEmpty())
            texts << shortcut;
    }
    texts << menuBarTitles(window) << tabTexts(window, "tabWidget_3") << tabTexts(window, "tabWidget")
          << treeHeader(window) << dockTitle(window, "toolboxDockWidget") << dockTitle(window, "marketDockWidget");
    const QList<QToolBar *> toolBars = window.findChildren<QToolBar *>();
    for (const QToolBar *toolBar : toolBars)
        texts << toolBar->windowTitle();
    texts.removeDuplicates();
    texts.removeAll(QString());
    return texts;
}

} // namespace

// Switching the interface language from View > Languages with the
// translations compiled into the program.
class tst_Languages : public QObject
{
    Q_OBJECT

private slots:
    // Points the broker host at a local address that nothing serves, so the window's startup
    // request goes nowhere.
    void initTestCase()
    {
        // The window asks for the broker list at once: nobody listens here.
        qputenv("QUOLBIN_BROKER_HOST", "127.0.0.81");
    }

    void init() { TestSupport::resetConfigRoot(); }
    // A login with the read-only password sets this global, and it would otherwise carry over into
    // the next test.
    void cleanup() { readOnlyMode = false; }

    // One row per language, with the expected menu titles, New Order text and tooltip, connect
    // action, docks, first three toolbox tabs and tool bar title.
    void formSpeaksTheChosenLanguageAndEnglishComesBack_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("menus");
        QTest::addColumn<QString>("newOrder");
        QTest::addColumn<QString>("newOrderTip");
        QTest::addColumn<QString>("connect");
        QTest::addColumn<QString>("toolbox");
        QTest::addColumn<QStringList>("toolboxTabs");
        QTest::addColumn<QString>("markets");
        QTest::addColumn<QString>("cursorsToolBar");
        QTest::newRow("Turkish")
            << QStringLiteral("Turkish")
            << QStringList{ "&Dosya", "&Görünüm", "&Araçlar", "&Pencere", "&Yardım" }
            << QStringLiteral("Yeni Emir") << QStringLiteral("Yeni Emir Ver")
            << QStringLiteral("İşlem Sunucusuna Bağlan") << QStringLiteral("Araç Kutusu")
            << QStringList{ "İşlem", "Geçmiş", "Net İşlem" } << QStringLiteral("Piyasalar")
            << QStringLiteral("Araç Çubuğu");
        QTest::newRow("Arabic")
            << QStringLiteral("Arabic")
            << QStringList{ "&ملف", "&عرض", "&أدوات", "&نافذة", "&مساعدة" }
            << QStringLiteral("أمر جديد") << QStringLiteral("إرسال أمر جديد")
            << QStringLiteral("الاتصال بخادم التداول") << QStringLiteral("صندوق الأدوات")
            << QStringList{ "التداول", "السجل", "صافي التداول" } << QStringLiteral("الأسواق")
            << QStringLiteral("شريط الأدوات");
    }
    // The window must start in English; each language is then chosen twice in a row and checked
    // both times.
    void formSpeaksTheChosenLanguageAndEnglishComesBack()
    {
        QFETCH(QString, entry);
        QFETCH(QStringList, menus);
        QFETCH(QString, newOrder);
        QFETCH(QString, newOrderTip);
        QFETCH(QString, connect);
        QFETCH(QString, toolbox);
        QFETCH(QStringList, toolboxTabs);
        QFETCH(QString, markets);
        QFETCH(QString, cursorsToolBar);

        Terminal t;
        const Client_Terminal &window = t.window;
        const QStringList englishMenus{ "&File", "&View", "&Tools", "&Window", "&Help" };
        QCOMPARE(menuBarTitles(window), englishMenus);

        // Twice: the same file is removed and installed again, nothing else.
        for (int round = 0; round < 2; ++round) {
            QVERIFY(choose(window, entry));
            QCOMPARE(menuBarTitles(window), menus);
            QCOMPARE(actionText(window, "actionNew_Order"), newOrder);
            QCOMPARE(actionToolTip(window, "actionNew_Order"), newOrderTip);
            QCOMPARE(actionText(window, "actionLogin_to_Trade_Account"), connect);
            QCOMPARE(dockTitle(window, "toolboxDockWidget"), toolbox);
            QCOMPARE(tabTexts(window, "tabWidget_3").mid(0, 3), toolboxTabs);
            QCOMPARE(dockTitle(window, "marketDockWidget"), markets);
            QCOMPARE(window.findChild<QToolBar *>(QStringLiteral("cursorsToolBar"))->windowTitle(), cursorsToolBar);
            // The shortcut is a translated text too: it must still be F9.
            QCOMPARE(FormTestHelpers::findAction(&window, QStringLiteral("actionNew_Order"))->shortcut(),
                     QKeySequence(Qt::Key_F9));
            // Before any login the title is the program's name in every language.
            QCOMPARE(window.windowTitle(), QStringLiteral("Client Terminal"));
            // No translation turns the window right to left.
            QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
            QCOMPARE(window.layoutDirection(), Qt::LeftToRight);
        }

        // Choosing English must restore every text checked above.
        QVERIFY(choose(window, QStringLiteral("English")));
        QCOMPARE(menuBarTitles(window), englishMenus);
        QCOMPARE(actionText(window, "actionNew_Order"), QStringLiteral("New Order"));
        QCOMPARE(actionToolTip(window, "actionNew_Order"), QStringLiteral("Place New Order"));
        QCOMPARE(dockTitle(window, "toolboxDockWidget"), QStringLiteral("Toolbox"));
        QCOMPARE(tabTexts(window, "tabWidget_3").mid(0, 3), (QStringList{ "Trade", "History", "Net Trade" }));
        QCOMPARE(window.windowTitle(), QStringLiteral("Client Terminal"));
    }

    // Records texts the form does not set (two dialog titles, trade table column 10, the Journal
    // tab and the search placeholder) and checks they are unchanged after switching to Turkish,
    // while a form action such as Exit does change.
    void whatTheFormDoesNotOwnKeepsItsText()
    {
        Terminal t;
        const Client_Terminal &window = t.window;
        auto *about = window.findChild<AboutDialog *>();
        auto *login = window.findChild<LoginDialog *>();
        QVERIFY(about && login);
        const QString aboutTitle = about->windowTitle();
        const QString loginTitle = login->windowTitle();
        auto *trade = window.findChild<QTableWidget *>(QStringLiteral("tradeTableWidget"));
        const QString profitHeader = trade->horizontalHeaderItem(10)->text();

        QVERIFY(choose(window, QStringLiteral("Turkish")));
        QCOMPARE(actionText(window, "actionExit"), QStringLiteral("Çıkış"));
        QCOMPARE(about->windowTitle(), aboutTitle);
        QCOMPARE(login->windowTitle(), loginTitle);
        QCOMPARE(trade->horizontalHeaderItem(10)->text(), profitHeader);
        QCOMPARE(tabTexts(window, "tabWidget_3").value(3), QStringLiteral("Journal"));
        QCOMPARE(window.findChild<QLineEdit *>(QStringLiteral("txt_symbol"))->placeholderText(),
                 QStringLiteral("Search market"));
        QMenu *languages = languagesMenu(window);
        QVERIFY(languages);
        const QList<QAction *> languageEntries = languages->actions();
        QStringList entries;
        for (const QAction *action : languageEntries)
            entries << action->text();
        // Exactly three entries, in this order, with Turkish (index 1) checked after it was
        // chosen.
        QCOMPARE(entries, (QStringList{ "English", "Turkish", "Arabic" }));
        QVERIFY(languageEntries.at(1)->isChecked());
    }

    // The closer is created before the action fires, so it can catch and close the modal box. The
    // box's title and text must already be in Turkish.
    void messagesShownAfterTheSwitchSpeakTheNewLanguage()
    {
        Terminal t;
        QVERIFY(choose(t.window, QStringLiteral("Turkish")));
        ModalBoxCloser closer;
        QVERIFY(FormTestHelpers::triggerAction(&t.window, QStringLiteral("actionFibonacciRetracement")));
        QVERIFY(closer.waitForBoxes(1));
        QCOMPARE(closer.title(), QStringLiteral("Fibonacci Düzeltmesi Çiz"));
        QCOMPARE(closer.text(), QStringLiteral("Önce grafikteki en yüksek mumun üzerine tıklayın."));
    }

    void unreadableTranslationWarnsAndFallsBackToEnglish_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("missing file") << QStringLiteral(":/translations/translations-french.qm");
        QTest::newRow("not a translation") << QStringLiteral(":/icon/cursor.png");
    }
    // Turkish is made active first. Then a file that is missing or is not a translation is loaded
    // directly. The expected warning quotes the path, and ignoreMessage must be set before the
    // call so the warning does not fail the test.
    void unreadableTranslationWarnsAndFallsBackToEnglish()
    {
        QFETCH(QString, file);
        Terminal t;
        QVERIFY(choose(t.window, QStringLiteral("Turkish")));
        QCOMPARE(actionText(t.window, "actionNew_Order"), QStringLiteral("Yeni Emir"));

        ModalBoxCloser closer;
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Failed to load translation file: \"%1\"").arg(file)));
        t.window.switchLanguage(file);
        QCOMPARE(closer.count(), 1);
        QCOMPARE(closer.title(), QStringLiteral("Error"));
        QCOMPARE(closer.text(), QStringLiteral("Failed to translate."));
        QCOMPARE(closer.icon(), QMessageBox::Warning);
        // The Turkish translation went with the failed switch.
        QCOMPARE(menuBarTitles(t.window), (QStringList{ "&File", "&View", "&Tools", "&Window", "&Help" }));
        QCOMPARE(actionText(t.window, "actionNew_Order"), QStringLiteral("New Order"));
        QCOMPARE(t.window.windowTitle(), QStringLiteral("Client Terminal"));
    }

    void titleKeepsTheAccountAndTheReadOnlyMark_data()
    {
        QTest::addColumn<bool>("investorPassword");
        QTest::addColumn<QString>("title");
        QTest::newRow("master password") << false << QStringLiteral("Test Trader (1001, Local)");
        QTest::newRow("read-only password") << true << QStringLiteral("Test Trader (1001, Local) [READ-ONLY MODE]");
    }
    // A local server answers the login with or without the investor-password flag. QTRY_COMPARE
    // waits until the window reports account 1001. The title must then match the row, and stay the
    // same after switching to Turkish, Arabic and English in turn.
    void titleKeepsTheAccountAndTheReadOnlyMark()
    {
        QFETCH(bool, investorPassword);
        QFETCH(QString, title);
        LocalTradeServer server;
        QVERIFY(server.listen());
        LocalTradeServer::LoginReply reply;
        reply.investorPassword = investorPassword;
        server.setLoginReply(reply);

        Terminal t;
        QVERIFY(t.client.connectToServer(server.url(), 1001, QStringLiteral("secret"), QStringLiteral("Local")));
        QTRY_COMPARE(t.window.loggedInAccount(), qint64(1001));
        QCOMPARE(bool(readOnlyMode), investorPassword);
        QCOMPARE(t.window.windowTitle(), title);

        for (const char *entry : { "Turkish", "Arabic", "English" }) {
            QVERIFY(choose(t.window, QLatin1String(entry)));
            QCOMPARE(t.window.windowTitle(), title);
        }
        t.window.close();
    }

    // Writes a login file and an accounts file under the config root reset by init(), so
    // loadAccountTree() shows one server with one saved login. The tab that holds the tree is made
    // current so the tree becomes visible.
    void accountTreeKeepsItsHeaderAndWholeEntries()
    {
        // A saved login as a broker's server and a trader name them.
        const QString server = QStringLiteral("Quolbin Reference");
        const QString folder = QStringLiteral("%1/%2/1000017").arg(configRootPath(), server);
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(writeLoginFile(folder, 1000017, QStringLiteral("secret"), QStringLiteral("ws://127.0.0.1:9")));
        QVERIFY(writeAccountsFile(accountsFilePath(),
                                  { QJsonObject{ { "account", "1000017" }, { "server_name", server },
                                                 { "name", "Ada Trader" }, { "status", "offline" } } }));

        Terminal t;
        t.window.resize(1600, 1000);
        t.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&t.window));
        auto *tree = t.window.findChild<QTreeWidget *>(QStringLiteral("accountTreeWidget"));
        auto *pages = t.window.findChild<QTabWidget *>(QStringLiteral("tabWidget"));
        QVERIFY(tree && pages);
        for (int i = 0; i < pages->count(); ++i) {
            if (pages->widget(i)->isAncestorOf(tree))
                pages->setCurrentIndex(i);
        }
        t.window.loadAccountTree();
        QTRY_VERIFY(tree->isVisible());

        // After each switch, pending events are processed before the tree is saved as an image in
        // the working directory. The single header must equal the current translation of "Logins",
        // and both rows must be wider than their text.
        for (const char *entry : { "Turkish", "English", "Arabic", "English" }) {
            QVERIFY(choose(t.window, QLatin1String(entry)));
            QCoreApplication::processEvents();
            QVERIFY(tree->grab().save(QStringLiteral("account-tree-%1.png").arg(QString::fromLatin1(entry).toLower())));
            QCOMPARE(treeHeader(t.window).join(QLatin1String(" | ")), QCoreApplication::translate(kContext, "Logins"));
            QCOMPARE(tree->topLevelItemCount(), 1);
            QCOMPARE(tree->topLevelItem(0)->childCount(), 1);
            // Neither the server nor the saved login is cut short.
            for (QTreeWidgetItem *item : { tree->topLevelItem(0), tree->topLevelItem(0)->child(0) }) {
                const int needed = tree->fontMetrics().horizontalAdvance(item->text(0));
                QVERIFY2(tree->visualItemRect(item).width() > needed, qPrintable(item->text(0)));
            }
            QCOMPARE(tree->topLevelItem(0)->child(0)->text(0), QStringLiteral("1000017 - Ada Trader"));
        }
    }

    void everyFormTextHasATranslation_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("Turkish") << kTurkishFile;
        QTest::newRow("Arabic") << kArabicFile;
    }
    // Loads each translation file directly. An empty QT_LAYOUT_DIRECTION entry means loading it
    // does not switch the application to right-to-left.
    void everyFormTextHasATranslation()
    {
        QFETCH(QString, file);
        QTranslator translator;
        QVERIFY(translator.load(file));
        // Qt reads the direction of the whole application from this entry.
        QVERIFY(translator.translate("QGuiApplication", "QT_LAYOUT_DIRECTION").isEmpty());

        Terminal t;
        int actions = 0;
        const QStringList texts = formTexts(t.window, &actions);
        // The scan must find at least 366 form actions; on failure the message shows how many it
        // did find.
        QVERIFY2(actions >= 366, qPrintable(QString::number(actions)));
        QStringList missing;
        // Every collected form text needs a non-empty translation under the main window's context.
        // Any that lack one are listed, joined by " | ", in the failure message.
        for (const QString &text : texts) {
            if (translator.translate(kContext, text.toUtf8().constData()).isEmpty())
                missing << text;
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1String(" | "))));
        // The window's own texts and messages are there as well, and so are
        // the dialogs, for the next window that is built in this language.
        const QList<QPair<const char *, const char *>> others = {
            { kContext, "Client Terminal" }, { kContext, "Journal" }, { kContext, "Failed to translate." },
            { kContext, "Trade operations restricted in Read Only Mode." }, { "LoginDialog", "Password:" },
            { "OpenDemoDlg", "Register" }, { "ChangePasswordDlg", "New Password:" },
            { "AboutDialog", "End-user license agreement" }, { "New_Order", "New Order" } };
        for (const auto &other : others)
            QVERIFY2(!translator.translate(other.first, other.second).isEmpty(), other.second);
    }

    // Saves screenshots of the full window in Turkish and Arabic after checking that each grab
    // looks like a real picture.
    void lookAtIt()
    {
        Terminal t;
        t.window.resize(1920, 1080);
        t.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&t.window));
        for (const char *entry : { "Turkish", "Arabic" }) {
            QVERIFY(choose(t.window, QLatin1String(entry)));
            // The tool bars take the new widths of their buttons on the next layout pass.
            QCoreApplication::processEvents();
            const QImage shot = t.window.grab().toImage();
            QVERIFY(FormTestHelpers::looksLikeAPicture(shot));
            QVERIFY(shot.save(QStringLiteral("main-window-%1.png").arg(QString::fromLatin1(entry).toLower())));
        }
    }
};

QTEST_MAIN(tst_Languages)
#include "tst_languages.moc"
