/*
 * Drives the terminal's tree of saved logins and its accounts file end to end. A local HTTP
 * service answers the broker server list, and a fresh LocalTradeServer accepts logins in each
 * case. Each case writes login folders and an ACCOUNTS file under a config root that init resets,
 * then builds a Terminal fixture. It acts through double clicks, through context menus that
 * MenuChooser answers and through message boxes that ModalBoxCloser closes. It then checks the
 * tree, the saved records, the login list and which account folders exist on disk. The global
 * readOnlyMode and the config root are shared by every case, so init puts both back before each
 * one.
 */
#include "client_terminal.h"

#include "accountsfile.h"
#include "chartfixture.h"
#include "chartmanager.h"
#include "chartsettingsfile.h"
#include "configroot.h"
#include "formtesthelpers.h"
#include "historyfile.h"
#include "localhttpservice.h"
#include "localtradeserver.h"
#include "loggedinterminal.h"
#include "logindialog.h"
#include "modalboxcloser.h"
#include "sound.h"
#include "symbolchartwidget.h"
#include "testsupport.h"
#include "tradeclient.h"
#include "terminalfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Exported as QUOLBIN_BROKER_HOST in initTestCase, and the broker service listens on this address,
// port 9000, for the whole run.
const QString kBrokerHost = QStringLiteral("127.0.0.72");
const QString kServerName = QStringLiteral("Local");

// Builds the account folder as config root, server, login: ("Local", 1001) gives
// "<root>/Local/1001". The first arg fills %1 and %2 in one pass and the second fills %3 with the
// number.
QString folderOf(const QString &server, qint64 login)
{
    return QStringLiteral("%1/%2/%3").arg(configRootPath(), server).arg(login);
}

void saveLogin(const QString &server, qint64 login, const QString &password, const QString &url)
{
    QVERIFY(TestSupport::writeFile(folderOf(server, login) + QLatin1String("/login"),
                                   QStringLiteral("%1;%2;%3").arg(login).arg(password, url).toUtf8()));
}

// The status defaults to offline, and the server address is a fixed loopback port, not the test's
// trade server. So a record made here alone never leads to an automatic login.
QJsonObject record(const QString &account, const QString &server, const QString &name,
                   const QString &status = QStringLiteral("offline"))
{
    return QJsonObject{ { "account", account }, { "server", "ws://127.0.0.1:9" }, { "server_name", server },
                        { "name", name }, { "status", status } };
}

// Writes the array straight to ACCOUNTS, bypassing writeAccountsFile. The file then holds exactly
// these records, in this order, with no backup or permission handling.
void writeAccounts(const QJsonArray &records)
{
    QVERIFY(TestSupport::writeFile(accountsFilePath(), QJsonDocument(records).toJson()));
}

// True only when the owner read bit is set and no group or other bit of any kind is. Owner write
// and execute bits do not matter.
bool readableByOwnerAlone(const QString &path)
{
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions p = QFile::permissions(path);
    return (p & QFileDevice::ReadOwner) && !(p & others);
}

// Answers every pop-up menu that opens with the entry of the given text (or
// Esc when there is none) and records the entries each one offered.
class MenuChooser : public QObject
{
public:
    // Polls every 10 ms because a menu or box opened while the test's rightClick is still inside
    // sendEvent can only be answered from a timer. Such a timer fires inside whatever event loop
    // is running at that moment.
    explicit MenuChooser(const QString &choice)
        : choice(choice)
    {
        connect(&timer, &QTimer::timeout, this, [this] { poll(); });
        timer.start(10);
    }
    // One entry per menu answered, in the order they opened. Each holds the text of every action,
    // and a separator shows up as an empty string.
    QList<QStringList> menus;

private:
    void poll()
    {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // The "chosen" property marks a menu already answered. A poll that comes before the menu
        // has closed therefore neither presses a second key nor records it again.
        if (!menu || menu->property("chosen").toBool())
            return;
        menu->setProperty("chosen", true);
        QStringList texts;
        QAction *wanted = nullptr;
        for (QAction *action : menu->actions()) {
            texts.append(action->text());
            // The comparison is exact, so any '&' mnemonic in the action text must be part of
            // choice too. When several actions share the text, the last one wins.
            if (action->text() == choice)
                wanted = action;
        }
        menus.append(texts);
        // Making the action active and pressing Return triggers it as a user's pick would. Escape
        // closes the menu with nothing triggered, which the empty-space case relies on.
        if (wanted) {
            menu->setActiveAction(wanted);
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            QTest::keyClick(menu, Qt::Key_Escape);
        }
    }
    QString choice;
    // A member of the chooser, so it stops when the chooser goes out of scope. A chooser only
    // answers menus while its block lasts.
    QTimer timer;
};

// The saved accounts as one line of JSON, so that a failure shows them.
QString savedAccounts()
{
    // With no argument readAccountsFile reads the default ACCOUNTS path. An empty list prints as
    // "[]", which the deletion cases compare against.
    return QString::fromUtf8(QJsonDocument(readAccountsFile()).toJson(QJsonDocument::Compact));
}

QString asText(const QJsonArray &accounts)
{
    // QJsonObject keeps its keys sorted, so two arrays whose records hold the same fields print
    // identically whatever order the fields were inserted in. That lets savedAccounts() and
    // asText() be compared as strings.
    return QString::fromUtf8(QJsonDocument(accounts).toJson(QJsonDocument::Compact));
}

// The entries of the login dialog's list of accounts.
QStringList loginItems(LoginDialog *dialog)
{
    // A missing combo box gives an empty list rather than a crash, because box is tested in the
    // loop condition.
    auto *box = dialog->findChild<QComboBox *>(QStringLiteral("loginBox"));
    QStringList items;
    for (int i = 0; box && i < box->count(); ++i)
        items.append(box->itemText(i));
    return items;
}

struct Terminal : TestSupport::TerminalFixture
{
    QTreeWidget *tree() const { return window->findChild<QTreeWidget *>(QStringLiteral("accountTreeWidget")); }

    // Looks in every top-level item whose text is the server name and returns the first child
    // whose text matches exactly. It returns null when there is none, and the tests use that null
    // to prove a login was removed from the tree.
    QTreeWidgetItem *item(const QString &server, const QString &text) const
    {
        for (int i = 0; i < tree()->topLevelItemCount(); ++i) {
            QTreeWidgetItem *top = tree()->topLevelItem(i);
            if (top->text(0) != server)
                continue;
            for (int j = 0; j < top->childCount(); ++j) {
                if (top->child(j)->text(0) == text)
                    return top->child(j);
            }
        }
        return nullptr;
    }

    // Gathers children from every top-level item with that text and sorts them as strings, so a
    // comparison does not depend on tree order. With three digits before the separator, "1004 - "
    // sorts before "5000000001 - Big".
    QStringList childrenOf(const QString &server) const
    {
        QStringList texts;
        for (int i = 0; i < tree()->topLevelItemCount(); ++i) {
            QTreeWidgetItem *top = tree()->topLevelItem(i);
            if (top->text(0) != server)
                continue;
            for (int j = 0; j < top->childCount(); ++j)
                texts.append(top->child(j)->text(0));
        }
        texts.sort();
        return texts;
    }

    void doubleClick(QTreeWidgetItem *target) { FormTestHelpers::doubleClickItem(target); }

    // The texts of the saved logins that carry the green dot.
    QStringList marked() const
    {
        // Any child with a non-null icon counts as marked. Texts come in tree order, unsorted, and
        // "1001 - Alice" is the expected form.
        QStringList texts;
        for (int i = 0; i < tree()->topLevelItemCount(); ++i) {
            QTreeWidgetItem *top = tree()->topLevelItem(i);
            for (int j = 0; j < top->childCount(); ++j) {
                if (!top->child(j)->icon(0).isNull())
                    texts.append(top->child(j)->text(0));
            }
        }
        return texts;
    }

    // Sends a mouse-reason context menu event to the viewport synchronously. pos is in viewport
    // coordinates, as visualItemRect and itemAt use them, and the global point is derived from it.
    void rightClick(const QPoint &pos)
    {
        QWidget *viewport = tree()->viewport();
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, viewport->mapToGlobal(pos));
        QApplication::sendEvent(viewport, &event);
    }

    // "Delete" from the saved login's menu, answered Yes.
    void deleteSavedLogin(const QString &server, const QString &text)
    {
        MenuChooser chooser(QStringLiteral("Delete"));
        ModalBoxCloser closer(QMessageBox::Yes);
        rightClick(tree()->visualItemRect(item(server, text)).center());
        QCOMPARE(closer.count(), 1);
    }
};

} // namespace

// The saved accounts as a trader keeps them: the records of "ACCOUNTS", the
// tree of saved logins by server, logging in with a double click and
// deleting a saved login from the tree's menu.
class tst_AccountTree : public QObject
{
    Q_OBJECT

private:
    // Serves the broker server list. It is bound once in initTestCase, and init only changes its
    // answer.
    LocalHttpService brokers;
    // Made anew in init and dropped in cleanup, so each case gets its own port, login requests and
    // connection counts.
    std::unique_ptr<LocalTradeServer> tradeServer;

    // Valid only between init and cleanup, while tradeServer is set.
    LocalTradeServer &server() { return *tradeServer; }

    // Alice's record as the terminal saves it when she is logged in, with
    // her password: the next start logs her in.
    QJsonObject onlineAlice()
    {
        // The online status, this case's server URL and the "secret" master password together let
        // the terminal log in to 1001 by itself on start.
        QJsonObject online = record("1001", kServerName, "Alice", "online");
        online.insert("server", server().url());
        online.insert("master_password", "secret");
        return online;
    }

    // A window whose login dialog lists "Local", this test's trade server.
    std::unique_ptr<Terminal> terminalWithServerList()
    {
        // The window's direct-child network manager is taken to be the one that fetches the server
        // list.
        auto terminal = std::make_unique<Terminal>();
        auto *manager = terminal->window->findChild<QNetworkAccessManager *>(QString(), Qt::FindDirectChildrenOnly);
        // The spy is made before any event loop runs, and the reply can only finish inside one, so
        // its finished signal cannot be missed. A timeout or a window that fails to show returns
        // null, and callers QVERIFY it.
        QSignalSpy listed(manager, &QNetworkAccessManager::finished);
        if (!listed.wait() || !terminal->showWindow())
            return nullptr;
        return terminal;
    }

private slots:
    void initTestCase()
    {
        // QSignalSpy needs the QNetworkReply* argument of finished registered as a metatype to
        // record it.
        qRegisterMetaType<QNetworkReply *>();
        // Set before any Terminal is built, so every window in the run asks this host for its
        // server list.
        qputenv("QUOLBIN_BROKER_HOST", kBrokerHost.toLatin1());
        QVERIFY(brokers.listen(QHostAddress(kBrokerHost), 9000));
    }

    void init()
    {
        TestSupport::resetConfigRoot();
        // Reset because loginUpdatesItsOwnRecordOnly changes it, so no case inherits a read-only
        // session.
        readOnlyMode = false;
        tradeServer = std::make_unique<LocalTradeServer>();
        QVERIFY(server().listen());
        // "Local" points at this case's trade server port, and "Other" at port 9. Only "Local"
        // logins can succeed.
        const QJsonArray servers{ QJsonObject{ { "name", kServerName },
                                               { "ipaddr", QStringLiteral("127.0.0.1:%1").arg(server().port()) } },
                                  QJsonObject{ { "name", "Other" }, { "ipaddr", "127.0.0.1:9" } } };
        // The list is wrapped as an array holding one object whose "servers" field carries the
        // entries.
        brokers.answerWith(200, QJsonDocument(QJsonArray{ QJsonObject{ { "servers", servers } } }).toJson());
    }

    // Closes the trade server's connections before the next case builds a new one.
    void cleanup() { tradeServer.reset(); }

    void loginUpdatesItsOwnRecordOnly_data()
    {
        QTest::addColumn<QJsonArray>("stored");
        QTest::addColumn<QJsonObject>("login");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QJsonArray>("after");

        QJsonObject saved = record("1001", kServerName, "First Name");
        saved.insert("master_password", "old");
        saved.insert("investor_password", "ro");
        QJsonObject relogin = record("1001", kServerName, "New Name", "online");
        relogin.insert("server", "ws://127.0.0.2:9001");
        QJsonObject withMain = relogin;
        withMain.insert("master_password", "new");
        QJsonObject withInvestor = relogin;
        withInvestor.insert("investor_password", "ro2");

        QJsonObject mainChanged = saved;
        mainChanged.insert("master_password", "new");
        mainChanged.insert("status", "online");
        QTest::newRow("main password replaced, name and address stay")
            << QJsonArray{ saved } << withMain << false << QJsonArray{ mainChanged };
        QJsonObject investorChanged = saved;
        investorChanged.insert("investor_password", "ro2");
        investorChanged.insert("status", "online");
        QTest::newRow("read-only login keeps the main password")
            << QJsonArray{ saved } << withInvestor << true << QJsonArray{ investorChanged };
        QJsonObject statusOnly = saved;
        statusOnly.insert("status", "online");
        QTest::newRow("no password saved keeps the old ones") << QJsonArray{ saved } << relogin << false
                                                             << QJsonArray{ statusOnly };
        // Same account number, but server_name "Other", so it matches nothing and is appended
        // whole after the saved record.
        QJsonObject otherServer = withMain;
        otherServer.insert("server_name", "Other");
        QTest::newRow("same login on another server is another record")
            << QJsonArray{ saved } << otherServer << false << QJsonArray{ saved, otherServer };
        // With two equal records only the first is updated and the second is kept unchanged.
        QTest::newRow("first of two equal records changes")
            << QJsonArray{ saved, saved } << withMain << false << QJsonArray{ mainChanged, saved };
        QTest::newRow("no file yet") << QJsonArray() << withMain << false << QJsonArray{ withMain };
    }
    void loginUpdatesItsOwnRecordOnly()
    {
        QFETCH(QJsonArray, stored);
        QFETCH(QJsonObject, login);
        QFETCH(bool, readOnly);
        QFETCH(QJsonArray, after);
        // Nothing is written for the empty row, so "no file yet" starts with no ACCOUNTS at all.
        if (!stored.isEmpty())
            writeAccounts(stored);
        Terminal terminal;
        // Set only around the save and cleared straight after, so the terminal's teardown and
        // later cases see false.
        readOnlyMode = readOnly;
        terminal.window->saveAccountRecord(login);
        readOnlyMode = false;
        QCOMPARE(readAccountsFile(), after);
        // The saved file must be owner-only even when the test wrote the old one with default
        // permissions. No .bak appears because the old file read as valid JSON.
        QVERIFY(readableByOwnerAlone(accountsFilePath()));
        QVERIFY(!QFile::exists(accountsFilePath() + QLatin1String(".bak")));
    }

    void damagedAccountsFileIsKeptBesideTheNewOne_data()
    {
        QTest::addColumn<QByteArray>("damaged");
        // Three unreadable forms: truncated JSON, a JSON object where a list is expected, and raw
        // bytes.
        QTest::newRow("not JSON") << QByteArray("[{\"account\": \"1001\", ");
        QTest::newRow("an object, not a list") << QByteArray(R"({"account": "1001"})");
        // The explicit length 4 is needed: built from the char pointer alone, the bytes would end
        // at the first \x00 and give an empty array.
        QTest::newRow("binary") << QByteArray("\x00\x01\xff\xfe", 4);
    }
    void damagedAccountsFileIsKeptBesideTheNewOne()
    {
        QFETCH(QByteArray, damaged);
        QVERIFY(TestSupport::writeFile(accountsFilePath(), damaged));
        // With ".bak" already taken, the damaged file must go to the next free name, ".bak.1", and
        // ".bak.2" must stay unused.
        QVERIFY(TestSupport::writeFile(accountsFilePath() + QLatin1String(".bak"), "an older backup"));
        Terminal terminal;
        QVERIFY(terminal.client->connectToServer(server().url(), 1001, QStringLiteral("secret"), kServerName));
        // The save follows the login asynchronously, so both waits poll. The one record left is
        // the new login's.
        QTRY_COMPARE(terminal.window->loggedInAccount(), qint64(1001));
        QTRY_COMPARE(readAccountsFile().size(), 1);
        QCOMPARE(readAccountsFile().at(0).toObject().value("account").toString(), QStringLiteral("1001"));
        // What could not be read is kept, and so is the backup before it.
        QCOMPARE(TestSupport::fileContent(accountsFilePath() + QLatin1String(".bak.1")), damaged);
        QVERIFY(readableByOwnerAlone(accountsFilePath() + QLatin1String(".bak.1")));
        QCOMPARE(TestSupport::fileContent(accountsFilePath() + QLatin1String(".bak")), QByteArray("an older backup"));
        QVERIFY(!QFile::exists(accountsFilePath() + QLatin1String(".bak.2")));
    }

    // ".bak" and ".bak.1" to ".bak.99" are all taken, so no backup name in that range is free. The
    // case expects neither a ".bak.100" nor a new ACCOUNTS.
    void damagedAccountsFileStaysWhenNoBackupNameIsFree()
    {
        const QByteArray damaged("[{\"account\": \"1001\", ");
        QVERIFY(TestSupport::writeFile(accountsFilePath(), damaged));
        QVERIFY(TestSupport::writeFile(accountsFilePath() + QLatin1String(".bak"), "backup"));
        for (int i = 1; i < 100; ++i)
            QVERIFY(TestSupport::writeFile(accountsFilePath() + QStringLiteral(".bak.%1").arg(i), "backup"));
        Terminal terminal;
        QVERIFY(terminal.client->connectToServer(server().url(), 1001, QStringLiteral("secret"), kServerName));
        QTRY_COMPARE(terminal.window->loggedInAccount(), qint64(1001));
        // Closing runs whatever saving the window does on close. The damaged content must survive
        // that too.
        terminal.window->close();
        // Not kept anywhere, so not replaced: the trader's file stays as it was.
        QCOMPARE(TestSupport::fileContent(accountsFilePath()), damaged);
        QVERIFY(!QFile::exists(accountsFilePath() + QLatin1String(".bak.100")));
    }

    void treeListsSavedLoginsByServer()
    {
        const QString url = QStringLiteral("ws://127.0.0.1:9");
        // Three Local logins, one of them past 32 bits, and a 1001 under "Other", all with
        // matching records.
        saveLogin(kServerName, 1001, QStringLiteral("pw"), url);
        saveLogin(kServerName, 1002, QStringLiteral("pw"), url);
        saveLogin(kServerName, 5000000001LL, QStringLiteral("pw"), url);
        saveLogin(QStringLiteral("Other"), 1001, QStringLiteral("pw"), url);
        // Folder without a record: the item reads "1004 - " with an empty name after the
        // separator.
        saveLogin(kServerName, 1004, QStringLiteral("pw"), url); // no record: no name
        // A non-numeric login folder under Local must not appear among Local's children.
        QVERIFY(TestSupport::writeFile(configRootPath() + QLatin1String("/Local/notanumber/login"), "1;2;3"));
        // Folders whose names read otherwise than they are: not offered.
        saveLogin(QStringLiteral("Live\u202Eomed"), 1001, QStringLiteral("pw"), url);
        saveLogin(QStringLiteral("Live\u2028Demo"), 1001, QStringLiteral("pw"), url);
        // The second "1001 Local" record comes later and supplies the name "Alice Later". "Bob -
        // Jr" shows that the separator may occur inside a name.
        writeAccounts({ record("1001", kServerName, "Alice"), record("1002", kServerName, "Bob - Jr"),
                        record("1001", kServerName, "Alice Later"), record("1001", "Other", "Carol"),
                        record("5000000001", kServerName, "Big") });

        auto terminal = terminalWithServerList();
        QVERIFY(terminal);
        terminal->window->loadAccountTree();

        QTreeWidget *tree = terminal->tree();
        QCOMPARE(tree->columnCount(), 1);
        QCOMPARE(tree->headerItem()->text(0), QStringLiteral("Logins"));
        QCOMPARE(tree->topLevelItemCount(), 2);
        // A later record of the same account names it; a name may hold " - ".
        QCOMPARE(terminal->childrenOf(kServerName),
                 QStringList({ "1001 - Alice Later", "1002 - Bob - Jr", "1004 - ", "5000000001 - Big" }));
        QCOMPARE(terminal->childrenOf(QStringLiteral("Other")), QStringList({ "1001 - Carol" }));
        // Only the first top-level item's expansion is checked.
        QVERIFY(tree->topLevelItem(0)->isExpanded());

        // Nobody is logged in: every saved login is gray.
        QCOMPARE(terminal->marked(), QStringList());
        QTreeWidgetItem *other = terminal->item(QStringLiteral("Other"), QStringLiteral("1001 - Carol"));
        // With nobody logged in, every login is light gray at normal weight. The "Other" entry is
        // the one sampled.
        QCOMPARE(other->foreground(0).color(), QColor(Qt::lightGray));
        QCOMPARE(other->font(0).weight(), int(QFont::Normal));
    }

    void greenDotMarksTheAccountLoggedIn()
    {
        // The automatic login takes the first online record, while the login
        // dialog offers the last record: the dot must follow the login.
        saveLogin(kServerName, 1001, QStringLiteral("one"), server().url());
        saveLogin(kServerName, 5000000001LL, QStringLiteral("big"), server().url());
        QJsonObject alice = record("1001", kServerName, "Alice", "online");
        alice.insert("server", server().url());
        alice.insert("master_password", "one");
        QJsonObject big = record("5000000001", kServerName, "Big");
        big.insert("master_password", "big");
        writeAccounts({ alice, big });

        auto terminal = terminalWithServerList();
        QVERIFY(terminal);
        QTRY_COMPARE(terminal->window->loggedInAccount(), qint64(1001));
        QTRY_COMPARE(terminal->marked(), QStringList({ "1001 - Alice" }));
        // The dialog offers 5000000001, the last record, while the automatic login took 1001. This
        // is the split the dot must follow.
        QCOMPARE(terminal->dialog()->login(), qint64(5000000001LL));
        // The 12×12 icon is converted to ARGB32 so that its alpha can be read per pixel.
        const QImage dot = terminal->item(kServerName, QStringLiteral("1001 - Alice"))
                               ->icon(0).pixmap(12, 12).toImage().convertToFormat(QImage::Format_ARGB32);
        // Green at the centre and transparent at the sampled corner points, so the icon is a dot
        // rather than a filled square.
        QCOMPARE(QColor(dot.pixel(6, 6)), QColor(Qt::green));
        QCOMPARE(qAlpha(dot.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(dot.pixel(10, 10)), 0);
        QTreeWidgetItem *gray = terminal->item(kServerName, QStringLiteral("5000000001 - Big"));
        QCOMPARE(gray->foreground(0).color(), QColor(Qt::lightGray));

        // A double click logs in to the other one (past 32 bits); the dot moves.
        {
            // The double click opens the login dialog as a modal box. Pressing Ok in it starts the
            // login, and the count of 1 shows no second box appeared.
            ModalBoxCloser closer(QMessageBox::Ok);
            terminal->doubleClick(gray);
            QCOMPARE(closer.count(), 1);
        }
        QTRY_COMPARE(terminal->window->loggedInAccount(), qint64(5000000001LL));
        QTRY_COMPARE(terminal->marked(), QStringList({ "5000000001 - Big" }));

        // Logged out, nobody is marked.
        QVERIFY(FormTestHelpers::clickToolBarButton(terminal->window.get(), QStringLiteral("actionDisconnect")));
        QTRY_VERIFY(!terminal->client->isRunning());
        QCOMPARE(terminal->marked(), QStringList());
    }

    void doubleClickLogsInToTheSavedAccount_data()
    {
        QTest::addColumn<qint64>("login");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain name") << qint64(1001) << "Alice";
        QTest::newRow("name holding the separator") << qint64(1002) << "Bob - Jr";
        // 5000000001 exceeds 2^32 = 4294967296, so a 32-bit login would not hold it.
        QTest::newRow("login past 32 bits") << qint64(5000000001LL) << "Big";
    }
    void doubleClickLogsInToTheSavedAccount()
    {
        QFETCH(qint64, login);
        QFETCH(QString, name);
        saveLogin(kServerName, login, QStringLiteral("secret"), server().url());
        // A second saved login, 1009, makes sure the dialog is filled from the clicked item and
        // not from another one.
        saveLogin(kServerName, 1009, QStringLiteral("other"), server().url());
        writeAccounts({ record(QString::number(login), kServerName, name) });
        auto terminal = terminalWithServerList();
        QVERIFY(terminal);
        // However often the tree was rebuilt, one double click is one login.
        for (int i = 0; i < 3; ++i)
            terminal->window->loadAccountTree();

        ModalBoxCloser closer(QMessageBox::Ok);
        QString shownLogin;
        QString shownPassword;
        QString shownServer;
        // The dialog's fields are read while it is open, before Ok is pressed, to show what the
        // double click put in them.
        closer.setWhileOpen([&](QWidget *box, const ModalBoxCloser::Box &) {
            shownLogin = box->findChild<QComboBox *>(QStringLiteral("loginBox"))->currentText();
            shownPassword = box->findChild<QLineEdit *>(QStringLiteral("passwordLineEdit"))->text();
            shownServer = box->findChild<QComboBox *>(QStringLiteral("serverBox"))->currentText();
        });
        terminal->doubleClick(terminal->item(kServerName, QStringLiteral("%1 - %2").arg(login).arg(name)));
        QCOMPARE(closer.count(), 1);
        QCOMPARE(closer.boxes().constFirst().className, QStringLiteral("LoginDialog"));
        QCOMPARE(shownLogin, QString::number(login));
        QCOMPARE(shownPassword, QStringLiteral("secret"));
        QCOMPARE(shownServer, kServerName);
        QTRY_COMPARE(terminal->window->loggedInAccount(), login);
        QCOMPARE(server().loginRequests().size(), 1);
        // The password the server received is the one from the login file.
        QCOMPARE(server().loginRequests().constFirst().value("password").toString(), QStringLiteral("secret"));
    }

    void doubleClickWithoutAPasswordOrWithTheDialogOpenOpensNothing_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("dialogOpen");
        // The first row saves no password, and the second leaves the dialog already visible.
        // Neither may open a modal box or connect.
        QTest::newRow("saved without a password") << QString() << false;
        QTest::newRow("dialog already open") << "secret" << true;
    }
    void doubleClickWithoutAPasswordOrWithTheDialogOpenOpensNothing()
    {
        QFETCH(QString, password);
        QFETCH(bool, dialogOpen);
        saveLogin(kServerName, 1003, password, server().url());
        auto terminal = terminalWithServerList();
        QVERIFY(terminal);
        terminal->window->loadAccountTree();
        LoginDialog *dialog = terminal->dialog();
        // "Other" and login 1009 are preset, so a change of fields after the double click proves
        // they were refilled.
        dialog->selectServer(QStringLiteral("Other"));
        dialog->setLogin(1009);
        if (dialogOpen)
            dialog->show();
        ModalBoxCloser closer;
        terminal->doubleClick(terminal->item(kServerName, QStringLiteral("1003 - ")));
        QCOMPARE(closer.count(), 0);
        // The fields are filled all the same.
        QCOMPARE(dialog->login(), qint64(1003));
        QCOMPARE(dialog->serverName(), kServerName);
        QCOMPARE(dialog->password(), password);
        QCOMPARE(dialog->isVisible(), dialogOpen);
        QCOMPARE(server().acceptedConnections(), 0);
        // Hidden because the second row showed it without a modal loop.
        dialog->hide();
    }

    void deletingTheOnlineAccountKeepsItGone()
    {
        saveLogin(kServerName, 1001, QStringLiteral("secret"), server().url());
        saveLogin(kServerName, 1002, QStringLiteral("two"), server().url());
        // Bob comes first and the online Alice last. Deleting her must leave Bob's record exactly
        // as written.
        writeAccounts({ record("1002", kServerName, "Bob"), onlineAlice() });
        {
            auto terminal = terminalWithServerList();
            QVERIFY(terminal);
            QTRY_COMPARE(terminal->window->loggedInAccount(), qint64(1001));
            QTRY_VERIFY(terminal->item(kServerName, QStringLiteral("1001 - Alice")));

            MenuChooser chooser(QStringLiteral("Delete"));
            ModalBoxCloser closer(QMessageBox::Yes);
            QTreeWidgetItem *target = terminal->item(kServerName, QStringLiteral("1001 - Alice"));
            terminal->rightClick(terminal->tree()->visualItemRect(target).center());
            // The item's menu offers exactly one entry, "Delete", and the chooser picked it.
            QCOMPARE(chooser.menus, QList<QStringList>({ { "Delete" } }));
            QCOMPARE(closer.count(), 1);
            QCOMPARE(closer.title(), QStringLiteral("Delete Account"));
            QCOMPARE(closer.text(), QStringLiteral("Are you sure you want to delete this account?"));
            QVERIFY(!terminal->item(kServerName, QStringLiteral("1001 - Alice")));
            QVERIFY(terminal->item(kServerName, QStringLiteral("1002 - Bob")));
            QVERIFY(!QDir(folderOf(kServerName, 1001)).exists());
            // Its record goes, and with it its entry in the login list.
            QCOMPARE(savedAccounts(), asText({ record("1002", kServerName, "Bob") }));
            // The login dialog's list is refilled at once and no longer holds 1001.
            QCOMPARE(loginItems(terminal->dialog()), QStringList{ "1002" });
            // Closing does not write the deleted workspace back.
            terminal->window->close();
            QVERIFY(!QDir(folderOf(kServerName, 1001)).exists());
        }
        // The next start logs in to nothing and offers the deleted account nowhere.
        Terminal next;
        // A fresh terminal after deletion must not start a login. Its dialog may hold a login but
        // not the deleted password.
        QVERIFY(!next.client->isRunning());
        QCOMPARE(loginItems(next.dialog()), QStringList{ "1002" });
        QVERIFY2(next.dialog()->password() != QLatin1String("secret"),
                 qPrintable(QStringLiteral("%1 offered with %2").arg(next.dialog()->login()).arg(next.dialog()->password())));
    }

    void aDeletedAccountStaysDeletedThroughADroppedLine()
    {
        saveLogin(kServerName, 1001, QStringLiteral("secret"), server().url());
        writeAccounts({ onlineAlice() });
        {
            auto terminal = terminalWithServerList();
            QVERIFY(terminal);
            Client_Terminal *window = terminal->window.get();
            QTRY_COMPARE(window->loggedInAccount(), qint64(1001));
            QTRY_VERIFY(terminal->item(kServerName, QStringLiteral("1001 - Alice")));

            MenuChooser chooser(QStringLiteral("Delete"));
            ModalBoxCloser closer(QMessageBox::Yes);
            QTreeWidgetItem *target = terminal->item(kServerName, QStringLiteral("1001 - Alice"));
            terminal->rightClick(terminal->tree()->visualItemRect(target).center());
            QCOMPARE(closer.count(), 1);
            QVERIFY(!QDir(folderOf(kServerName, 1001)).exists());

            // The line drops and the terminal logs in again by itself.
            const QString connected = QStringLiteral(":/sound/connected.wav");
            // The "connected" sound counts logins: 1 before the drop and 2 after the reconnect.
            QCOMPARE(TestSupport::playsOf(window, connected), 1);
            server().dropConnections();
            QTRY_COMPARE(TestSupport::playsOf(window, connected), 2);
            // The reconnect is a second login request for 1001, and the session stays on 1001
            // although the account was deleted.
            QCOMPARE(server().loginRequests().size(), 2);
            QCOMPARE(window->loggedInAccount(), qint64(1001));

            // Still deleted: no record, no password, no folder, no entry.
            QCOMPARE(savedAccounts(), QStringLiteral("[]"));
            QVERIFY(!QDir(folderOf(kServerName, 1001)).exists());
            QVERIFY(!terminal->item(kServerName, QStringLiteral("1001 - Alice")));
            QCOMPARE(loginItems(terminal->dialog()), QStringList());
            window->close();
            QVERIFY(!QDir(folderOf(kServerName, 1001)).exists());
            // Still one box: neither the reconnect nor the close asked anything.
            QCOMPARE(closer.count(), 1);
        }
        // The next start logs in to nothing.
        Terminal next;
        QVERIFY(!next.client->isRunning());
        QCOMPARE(savedAccounts(), QStringLiteral("[]"));
    }

    void aDeletedAccountGetsNoChartFilesBack_data()
    {
        // Four routes by which chart data could reach the deleted account's folder: a history
        // reply after deletion, the same after a reconnect, a bar finished by a tick, and the
        // chart being closed.
        QTest::addColumn<QString>("then");
        QTest::newRow("a history reply") << QStringLiteral("reply");
        QTest::newRow("a history reply after the terminal logged in again") << QStringLiteral("relogin");
        QTest::newRow("a finished bar") << QStringLiteral("bar");
        QTest::newRow("the chart closed") << QStringLiteral("close");
    }
    void aDeletedAccountGetsNoChartFilesBack()
    {
        QFETCH(QString, then);
        saveLogin(kServerName, 1001, QStringLiteral("secret"), server().url());
        writeAccounts({ onlineAlice() });
        const QString folder = folderOf(kServerName, 1001);
        const QVector<CandleStick> bars = TestSupport::wavyHourlyBars(50);
        {
            auto terminal = terminalWithServerList();
            QVERIFY(terminal);
            Client_Terminal *window = terminal->window.get();
            // Marked once the server has answered the login.
            QTRY_COMPARE(terminal->marked(), QStringList{ "1001 - Alice" });
            // The catalogue opens the symbol's chart, which asks for its history.
            server().sendJson(QJsonObject{ { "res_code", 8 },
                                           { "array", QJsonArray{ QJsonObject{ { "symbol", "EURUSD" },
                                                                               { "digits", 5 } } } } });
            QTRY_VERIFY(window->findChartBySymbol(QStringLiteral("EURUSD")));
            SymbolChartWidget *chart = window->findChartBySymbol(QStringLiteral("EURUSD"));
            auto *manager = window->findChild<ChartManager *>();
            QTRY_VERIFY(manager->waitsForHistory(QStringLiteral("EURUSD"), 60));
            // For "reply" and "relogin" the history is answered only after the deletion. The other
            // two rows get their bars before it.
            const bool replyAfterDelete = then == QLatin1String("reply") || then == QLatin1String("relogin");
            if (!replyAfterDelete) {
                // Bars on the chart, written to the account's history just
                // before the trader deletes it.
                server().sendJson(TestSupport::historyReply(QStringLiteral("EURUSD"), 60, bars));
                QTRY_COMPARE(chart->candles()->dataCount(), bars.size());
            }
            terminal->deleteSavedLogin(kServerName, QStringLiteral("1001 - Alice"));
            QVERIFY(!QDir(folder).exists());

            if (then == QLatin1String("relogin")) {
                // The line drops and the terminal logs in again by itself.
                const QString connected = QStringLiteral(":/sound/connected.wav");
                QCOMPARE(TestSupport::playsOf(window, connected), 1);
                server().dropConnections();
                QTRY_COMPARE(TestSupport::playsOf(window, connected), 2);
                // The chart, which no workspace reload reaches, asks on the
                // new connection: only there may a reply answer it.
                QTRY_VERIFY(!server().chartHistoryRequests(chart->symbol(), 60, 2).isEmpty());
            }
            if (replyAfterDelete) {
                server().sendJson(TestSupport::historyReply(QStringLiteral("EURUSD"), 60, bars));
                QTRY_COMPARE(chart->candles()->dataCount(), bars.size());
            } else if (then == QLatin1String("bar")) {
                // A tick of the next hour finishes the newest bar.
                const qint64 next = bars.last().timestamp + 3600;
                QJsonObject tick = TestSupport::LoggedInTerminal::tick(QStringLiteral("EURUSD"), 1.09, 1.0902);
                tick.insert(QStringLiteral("timestamp"), next);
                tick.insert(QStringLiteral("server_time"), next);
                server().sendJson(tick);
                QTRY_COMPARE(chart->candles()->dataCount(), bars.size() + 1);
            } else {
                // The tab's close button, as the trader closes a chart.
                auto *tabs = window->findChild<QMdiArea *>(QStringLiteral("graphArea"))->findChild<QTabBar *>();
                QCOMPARE(tabs->count(), 1);
                const QPointer<SymbolChartWidget> open(chart);
                // Pressing the tab's right-side close button closes the chart, and the QPointer
                // turns null once the widget is gone.
                QTest::mouseClick(tabs->tabButton(0, QTabBar::RightSide), Qt::LeftButton);
                QTRY_VERIFY(!open);
            }
            // Background file work is waited out before checking, so a late write cannot appear
            // after the assertion. A failure lists whatever entries the folder holds.
            manager->waitForFileJobs();
            QVERIFY2(!QDir(folder).exists(),
                     qPrintable(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(' ')));
            window->close();
        }
        // Nor when the terminal ends and its charts go.
        QVERIFY(!QDir(folder).exists());
    }

    // Deleted while logged in, the account's files stay away only until the
    // trader logs in to it again: then its charts keep their history and
    // settings once more, whether or not the password is saved this time.
    void aDeletedAccountLoggedInToAgainGetsItsChartFilesBack_data()
    {
        QTest::addColumn<bool>("savePassword");
        QTest::newRow("without saving the password") << false;
        QTest::newRow("saving the password") << true;
    }
    void aDeletedAccountLoggedInToAgainGetsItsChartFilesBack()
    {
        QFETCH(bool, savePassword);
        saveLogin(kServerName, 1001, QStringLiteral("secret"), server().url());
        writeAccounts({ onlineAlice() });
        const QString folder = folderOf(kServerName, 1001);
        // Period 240 is the H4 period chosen below. Its history file and settings file both live
        // under the account folder.
        const QString history = folder + QLatin1String("/ChartHistory/EURUSD_240");
        const QString settings = folder + QLatin1String("/ChartSettings/EURUSD_240.csf");
        const QVector<CandleStick> bars = TestSupport::wavyHourlyBars(50);
        const QJsonObject catalogue{ { "res_code", 8 },
                                     { "array", QJsonArray{ QJsonObject{ { "symbol", "EURUSD" }, { "digits", 5 } } } } };

        auto terminal = terminalWithServerList();
        QVERIFY(terminal);
        Client_Terminal *window = terminal->window.get();
        QTRY_COMPARE(terminal->marked(), QStringList{ "1001 - Alice" });
        server().sendJson(catalogue);
        QTRY_VERIFY(window->findChartBySymbol(QStringLiteral("EURUSD")));
        auto *manager = window->findChild<ChartManager *>();
        SymbolChartWidget *chart = window->findChartBySymbol(QStringLiteral("EURUSD"));
        QTRY_VERIFY(manager->waitsForHistory(QStringLiteral("EURUSD"), 60));
        server().sendJson(TestSupport::historyReply(QStringLiteral("EURUSD"), 60, bars));
        QTRY_COMPARE(chart->candles()->dataCount(), bars.size());
        // The deletion happens with the chart open and its period-60 history loaded, so the folder
        // vanishes while the chart still holds data.
        terminal->deleteSavedLogin(kServerName, QStringLiteral("1001 - Alice"));
        QVERIFY(!QDir(folder).exists());

        // The trader logs out and in again through the login dialog.
        QVERIFY(FormTestHelpers::clickToolBarButton(window, QStringLiteral("actionDisconnect")));
        QTRY_VERIFY(!terminal->client->isRunning());
        QVERIFY(FormTestHelpers::clickToolBarButton(window, QStringLiteral("actionConnect")));
        QTRY_VERIFY(terminal->dialog()->isVisible());
        // The flag decides whether this login saves the password. Both rows must bring the files
        // back either way.
        terminal->loginThroughDialog(1001, QStringLiteral("secret"), kServerName, savePassword);
        QTRY_COMPARE(TestSupport::playsOf(window, QStringLiteral(":/sound/connected.wav")), 2);
        server().sendJson(catalogue);
        // The catalogue does not open a second chart: the existing widget is reused.
        QCOMPARE(window->findChartBySymbol(QStringLiteral("EURUSD")), chart);

        // The chart's history of another period comes and is kept on disk again.
        QVERIFY(FormTestHelpers::clickToolBarButton(window, QStringLiteral("actionH4")));
        QTRY_VERIFY(!server().chartHistoryRequests(QStringLiteral("EURUSD"), 240).isEmpty());
        server().sendJson(TestSupport::historyReply(QStringLiteral("EURUSD"), 240, bars));
        QTRY_COMPARE(manager->candleSticks(QStringLiteral("EURUSD"), 240).size(), bars.size());
        manager->waitForFileJobs();
        // All but the newest bar, which is still forming.
        QCOMPARE(HistoryFile::read(history).size(), bars.size() - 1);

        // So is a line the trader draws, when the chart closes.
        QVERIFY(FormTestHelpers::clickToolBarButton(window, QStringLiteral("actionHorizontal_Line")));
        const QPoint middle(chart->width() / 2, chart->height() / 2);
        // A stroke that starts and ends at one point places a horizontal line at the chart's
        // middle.
        TestSupport::drawStroke(chart, middle, middle);
        QCOMPARE(chart->objectNames().size(), 1);
        auto *tabs = window->findChild<QMdiArea *>(QStringLiteral("graphArea"))->findChild<QTabBar *>();
        const QPointer<SymbolChartWidget> open(chart);
        QTest::mouseClick(tabs->tabButton(0, QTabBar::RightSide), Qt::LeftButton);
        QTRY_VERIFY(!open);
        manager->waitForFileJobs();
        ChartSettings saved;
        // Closing the chart writes its settings, which must decode and hold exactly the one line
        // drawn.
        QVERIFY2(ChartSettingsFile::decode(TestSupport::fileContent(settings), &saved), qPrintable(settings));
        QCOMPARE(saved.objects.size(), 1);
        QVERIFY2(saved.objects.first().name.startsWith(QLatin1String("Horizontal Line")),
                 qPrintable(saved.objects.first().name));
        window->close();
    }

    void aNewAccountIsListedFromItsFirstLogin()
    {
        auto terminal = terminalWithServerList();
        QVERIFY(terminal);
        Client_Terminal *window = terminal->window.get();
        // The name shown next comes from the login itself, since no record was written for 1001
        // beforehand.
        terminal->loginThroughDialog(1001, QStringLiteral("secret"), kServerName);
        QTRY_COMPARE(window->loggedInAccount(), qint64(1001));
        // A saved login from its first login on, not only once its workspace was saved.
        QTRY_COMPARE(terminal->marked().join(QLatin1String(", ")), QStringLiteral("1001 - Test Trader"));
        QCOMPARE(loginItems(terminal->dialog()), QStringList{ "1001" });

        // Without a saved password an account is in the login list alone.
        terminal->loginThroughDialog(1002, QStringLiteral("other"), kServerName, false);
        QTRY_COMPARE(window->loggedInAccount(), qint64(1002));
        QTRY_COMPARE(loginItems(terminal->dialog()), (QStringList{ "1001", "1002" }));
        // The list is filled anew without choosing an entry: the fields keep what the trader typed.
        QCOMPARE(terminal->dialog()->login(), qint64(1002));
        QCOMPARE(terminal->dialog()->password(), QStringLiteral("other"));
        QCOMPARE(terminal->childrenOf(kServerName), QStringList{ "1001 - Test Trader" });
        // After the switch no tree entry is marked: 1001 is no longer logged in and 1002 has no
        // tree entry.
        QCOMPARE(terminal->marked(), QStringList());
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("rebuildWhileAsking");
        QTest::addColumn<bool>("deleted");
        // No keeps the login. Yes deletes it, also when the tree is rebuilt while the confirmation
        // box is open and the clicked item may no longer exist.
        QTest::newRow("no") << int(QMessageBox::No) << false << false;
        QTest::newRow("yes") << int(QMessageBox::Yes) << false << true;
        QTest::newRow("yes after the tree was rebuilt") << int(QMessageBox::Yes) << true << true;
    }
    void deleteAsksFirst()
    {
        QFETCH(int, answer);
        QFETCH(bool, rebuildWhileAsking);
        QFETCH(bool, deleted);
        saveLogin(kServerName, 1001, QStringLiteral("secret"), server().url());
        saveLogin(kServerName, 1002, QStringLiteral("two"), server().url());
        auto terminal = terminalWithServerList();
        QVERIFY(terminal);
        terminal->window->loadAccountTree();
        // The answer travels as an int in the data table and is cast back to a button here.
        ModalBoxCloser closer(static_cast<QMessageBox::StandardButton>(answer));
        if (rebuildWhileAsking) {
            // Rebuilding inside the box's open moment is what the third row tests. The deletion
            // must still hit 1001 only.
            closer.setWhileOpen([&](QWidget *, const ModalBoxCloser::Box &) { terminal->window->loadAccountTree(); });
        }
        MenuChooser chooser(QStringLiteral("Delete"));
        QTreeWidgetItem *target = terminal->item(kServerName, QStringLiteral("1001 - "));
        terminal->rightClick(terminal->tree()->visualItemRect(target).center());
        QCOMPARE(closer.count(), 1);
        QCOMPARE(!terminal->item(kServerName, QStringLiteral("1001 - ")), deleted);
        QCOMPARE(!QDir(folderOf(kServerName, 1001)).exists(), deleted);
        // 1002's item and folder must stay whatever the answer.
        QVERIFY(terminal->item(kServerName, QStringLiteral("1002 - ")));
        QVERIFY(QDir(folderOf(kServerName, 1002)).exists());
    }

    void menuOnEmptySpaceDeletesNothing()
    {
        saveLogin(kServerName, 1001, QStringLiteral("secret"), server().url());
        auto terminal = terminalWithServerList();
        QVERIFY(terminal);
        for (int i = 0; i < 3; ++i)
            terminal->window->loadAccountTree();
        MenuChooser chooser(QStringLiteral("Delete"));
        ModalBoxCloser closer;
        // Five pixels above the viewport's bottom edge, a point itemAt confirms holds no item.
        const QPoint below(5, terminal->tree()->viewport()->height() - 5);
        QVERIFY(!terminal->tree()->itemAt(below));
        terminal->rightClick(below);
        // One menu for one request, however often the tree was rebuilt.
        QCOMPARE(chooser.menus.size(), 1);
        QCOMPARE(closer.count(), 0);
        QVERIFY(terminal->item(kServerName, QStringLiteral("1001 - ")));
        QVERIFY(QDir(folderOf(kServerName, 1001)).exists());
    }
};

// A full application object, since this case shows windows, menus and boxes.
QTEST_MAIN(tst_AccountTree)
#include "tst_accounttree.moc"
