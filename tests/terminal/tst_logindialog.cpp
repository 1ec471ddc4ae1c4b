/*
 * Checks the login dialog's form, its fixed size for the screen width, how it reads saved logins
 * from per-account "login" files and the last account from the accounts file, how password and
 * server stay with the chosen account, when Ok accepts, how the server address is normalised, and
 * how saved account folders are deleted. The helpers write files under the config root before a
 * dialog is built, and each test expects the dialog to read them when it is built. init resets
 * that root before every test, so no test sees another's files. Form looks up the dialog's widgets
 * by object name so tests can drive them like a user.
 */
#include "logindialog.h"

#include "accountsfile.h"
#include "configroot.h"
#include "terminalfixture.h"
#include "testsupport.h"
#include "tradeclient.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Writes the first line of an account's "login" file into
// "<config root>/<server>/<folder>", as the workspace saves it.
QString writeLoginFile(const QString &server, const QString &folder, const QByteArray &content)
{
    // Builds "<root>/<server>/<folder>" and returns it, so tests can compare it with
    // SavedLogin::folder or check later that the folder was removed.
    const QString path = QStringLiteral("%1/%2/%3").arg(configRootPath(), server, folder);
    // mkpath also creates the server folder; its result is not checked, because a failure shows up
    // when the open below fails.
    QDir().mkpath(path);
    QFile file(path + QStringLiteral("/login"));
    // qFatal stops the whole test program, not just this test, when the fixture file cannot be
    // written.
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(file.fileName()));
    // The bytes are written as given, with no newline added; an empty QByteArray leaves an empty
    // "login" file, which the "empty file" row relies on.
    file.write(content);
    return path;
}

// Writes raw bytes to the accounts file, so data rows can feed damaged JSON or binary junk as well
// as valid lists.
void writeAccounts(const QByteArray &content)
{
    // The root folder is created first so that the open below has a folder to create the file in.
    QDir().mkpath(configRootPath());
    QFile file(accountsFilePath());
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(file.fileName()));
    file.write(content);
}

// Wraps the records in a JSON array, the layout the accounts-file rows treat as valid.
QByteArray accountsJson(const QList<QJsonObject> &records)
{
    QJsonArray array;
    for (const QJsonObject &record : records)
        array.append(record);
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

// A minimal accounts record with no password keys; only account and server_name vary, and
// recordWith adds password keys where a row needs them.
QJsonObject record(const QString &account, const QString &serverName)
{
    return {{QStringLiteral("account"), account},
            {QStringLiteral("server"), QStringLiteral("ws://127.0.0.1:9001")},
            {QStringLiteral("server_name"), serverName},
            {QStringLiteral("name"), QStringLiteral("Trader %1").arg(account)},
            {QStringLiteral("status"), QStringLiteral("offline")}};
}

// r is taken by value, so nested recordWith calls add keys layer by layer without changing the
// caller's object.
QJsonObject recordWith(QJsonObject r, const QString &key, const QString &value)
{
    r.insert(key, value);
    return r;
}

// Collects the combo box's item texts in list order, so a test can compare the whole list at once.
QStringList itemTexts(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// Pointers to the dialog's own child widgets found by object name; a missing child gives null, and
// Form must not outlive the dialog that owns them.
struct Form
{
    explicit Form(LoginDialog &dialog)
        : login(dialog.findChild<QComboBox *>(QStringLiteral("loginBox")))
        , password(dialog.findChild<QLineEdit *>(QStringLiteral("passwordLineEdit")))
        , server(dialog.findChild<QComboBox *>(QStringLiteral("serverBox")))
        , save(dialog.findChild<QCheckBox *>(QStringLiteral("saveCheckBox")))
        , buttons(dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox")))
    {
    }
    QComboBox *login;
    QLineEdit *password;
    QComboBox *server;
    QCheckBox *save;
    QDialogButtonBox *buttons;
};

} // namespace

class TestLoginDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void formShowsItsFieldsTextsAndTitle();
    void dialogSizeFollowsTheScreenWidth_data();
    void dialogSizeFollowsTheScreenWidth();
    void aStartWithoutAScreenKeepsTheFormSize();

    void savedLoginIsReadFromItsLoginFile_data();
    void savedLoginIsReadFromItsLoginFile();
    void onlyNumberedFoldersWithALoginFileAreSavedLogins();

    void savedAccountsFileFillsTheLoginListAndTheLastAccount_data();
    void savedAccountsFileFillsTheLoginListAndTheLastAccount();

    void choosingAnAccountFillsItsOwnPasswordAndServerNotThoseOfItsListPlace();
    void oneNumberSavedUnderTwoServersKeepsEachPasswordWithItsServer();
    void aFilledPasswordNeverStaysBesideAnotherLogin();
    void valuesHandedOverByTheWindowStayTogether();
    void theSavedServerIsSelectedOnceTheBrokerListNamesIt();
    void theLastAccountsServerIsSelectedEvenWithoutASavedLogin();

    void okAcceptsOnlyCompleteInput_data();
    void okAcceptsOnlyCompleteInput();
    void serverAddressIsAHostThatGetsTheSchemeOnce_data();
    void serverAddressIsAHostThatGetsTheSchemeOnce();
    void selectingAServerMatchesItsNameExactly();
    void loginsAboveTheIntRangeSurvive();

    void deletingASavedLoginRemovesTheFolderItWasFoundIn();
    void deletingAnUnknownLoginTouchesNothing();
};

// Runs once before all tests, unlike init, which runs before each.
void TestLoginDialog::initTestCase()
{
    // The program's font, for which the dialog's sizes are given.
    TestSupport::prepareApplicationInPlace();
}

// Each test starts from an empty config root, so files written by earlier tests never become saved
// logins here.
void TestLoginDialog::init()
{
    TestSupport::resetConfigRoot();
}

void TestLoginDialog::formShowsItsFieldsTextsAndTitle()
{
    LoginDialog dialog;
    Form form(dialog);
    // Checked before any use, because every later line dereferences these pointers.
    QVERIFY(form.login && form.password && form.server && form.save && form.buttons);

    QCOMPARE(dialog.objectName(), QStringLiteral("LoginDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Trade account login"));
    QVERIFY(form.login->isEditable());
    QVERIFY(!form.server->isEditable());
    QCOMPARE(form.password->echoMode(), QLineEdit::Password);
    QCOMPARE(form.save->text(), QStringLiteral("Save Password"));
    QVERIFY(form.save->isChecked());
    QCOMPARE(form.buttons->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);

    // Keyed by object name; the loop below fails with the missing name when a label cannot be
    // found.
    const QMap<QString, QString> labels{
        {QStringLiteral("label_2"), QStringLiteral("Authorization allows to get access to the trade account")},
        {QStringLiteral("label_3"), QStringLiteral("Login:")},
        {QStringLiteral("label_4"), QStringLiteral("Password:")},
        {QStringLiteral("label_5"), QStringLiteral("Server:")},
    };
    for (auto it = labels.cbegin(); it != labels.cend(); ++it) {
        const QLabel *label = dialog.findChild<QLabel *>(it.key());
        QVERIFY2(label, qPrintable(it.key()));
        QCOMPARE(label->text(), it.value());
    }
    // This label is looked up without a null check and only its scaled-contents flag is tested.
    QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("label"))->hasScaledContents());

    // The offscreen screen is narrower than 1920 pixels.
    QVERIFY(QGuiApplication::primaryScreen()->size().width() <= 1920);
    // Equal minimum and maximum sizes mean the dialog cannot be resized; 500 x 300 is the
    // small-screen size from the data rows below.
    QCOMPARE(dialog.minimumSize(), QSize(500, 300));
    QCOMPARE(dialog.maximumSize(), QSize(500, 300));
}

// The rule switches just above 1920: a width of 1920 still gives 500 x 300 and 1921 gives 600 x
// 500, so the two middle rows pin the exact boundary.
void TestLoginDialog::dialogSizeFollowsTheScreenWidth_data()
{
    QTest::addColumn<int>("screenWidth");
    QTest::addColumn<QSize>("size");
    QTest::newRow("small screen") << 800 << QSize(500, 300);
    QTest::newRow("exactly 1920 wide") << 1920 << QSize(500, 300);
    QTest::newRow("one pixel wider than 1920") << 1921 << QSize(600, 500);
    QTest::newRow("wide screen") << 3840 << QSize(600, 500);
}

void TestLoginDialog::dialogSizeFollowsTheScreenWidth()
{
    QFETCH(int, screenWidth);
    QFETCH(QSize, size);
    QCOMPARE(LoginDialog::fixedSizeForScreenWidth(screenWidth), size);
}

// Without a screen, fitToScreen must change neither the size nor the limits; the limits are opened
// and the size set to 420 x 260 first, so any change would be visible.
void TestLoginDialog::aStartWithoutAScreenKeepsTheFormSize()
{
    LoginDialog dialog;
    dialog.setMinimumSize(0, 0);
    dialog.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    dialog.resize(420, 260);
    dialog.fitToScreen(nullptr);
    QCOMPARE(dialog.size(), QSize(420, 260));
    QCOMPARE(dialog.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

// Rows use the form "login;password;address": the first field is the login, the last the address,
// and everything in between is the password.
void TestLoginDialog::savedLoginIsReadFromItsLoginFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("url");

    QTest::newRow("login, password and address")
        << QByteArray("4711;s3cret;ws://10.1.2.3:9001") << "s3cret" << "ws://10.1.2.3:9001";
    // Here the fields are 4711, a, b, "", c and the address; the middle four join back to
    // "a;b;;c".
    QTest::newRow("password holding semicolons keeps them and the address")
        << QByteArray("4711;a;b;;c;ws://10.1.2.3:9001") << "a;b;;c" << "ws://10.1.2.3:9001";
    // Three fields with empty password and address.
    QTest::newRow("empty password and address") << QByteArray("4711;;") << "" << "";
    // With only two fields there is no address, and the password is dropped too: both come back
    // empty.
    QTest::newRow("no address field") << QByteArray("4711;s3cret") << "" << "";
    QTest::newRow("login only") << QByteArray("4711") << "" << "";
    QTest::newRow("empty file") << QByteArray() << "" << "";
    // The second line's values must not override the first.
    QTest::newRow("only the first line counts")
        << QByteArray("4711;first;ws://a:1\n4711;second;ws://b:2\n") << "first" << "ws://a:1";
}

void TestLoginDialog::savedLoginIsReadFromItsLoginFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, password);
    QFETCH(QString, url);

    // The folder name "4711" under "Main Server" must yield login 4711 and that server name in the
    // saved entry.
    const QString folder = writeLoginFile(QStringLiteral("Main Server"), QStringLiteral("4711"), content);
    LoginDialog dialog;
    QCOMPARE(dialog.savedLogins().size(), 1);
    const SavedLogin saved = dialog.savedLogins().first();
    QCOMPARE(saved.login, qint64(4711));
    QCOMPARE(saved.server, QStringLiteral("Main Server"));
    QCOMPARE(saved.password, password);
    QCOMPARE(saved.url, url);
    QCOMPARE(saved.folder, folder);
}

// Of these folders only S/101 and T/007 count: "charts" is not a number, 0 and -5 are not
// positive, S/202 has no "login" file, and the accounts file beside the server folders is not a
// folder at all.
void TestLoginDialog::onlyNumberedFoldersWithALoginFileAreSavedLogins()
{
    writeLoginFile(QStringLiteral("S"), QStringLiteral("101"), "101;a;ws://h:1");
    writeLoginFile(QStringLiteral("S"), QStringLiteral("charts"), "1;b;ws://h:1");
    writeLoginFile(QStringLiteral("S"), QStringLiteral("0"), "0;c;ws://h:1");
    writeLoginFile(QStringLiteral("S"), QStringLiteral("-5"), "-5;d;ws://h:1");
    writeLoginFile(QStringLiteral("T"), QStringLiteral("007"), "7;e;ws://h:1");
    QDir().mkpath(configRootPath() + QStringLiteral("/S/202")); // no "login" file
    writeAccounts("[]"); // a file beside the server folders

    LoginDialog dialog;
    // Keyed as "server/login" using the parsed number, so the folder "007" appears as "T/7".
    QMap<QString, QString> found; // "server/login" -> password
    for (const SavedLogin &saved : dialog.savedLogins())
        found.insert(saved.server + QLatin1Char('/') + QString::number(saved.login), saved.password);
    const QMap<QString, QString> expected{{QStringLiteral("S/101"), QStringLiteral("a")},
                                          {QStringLiteral("T/7"), QStringLiteral("e")}};
    QCOMPARE(found, expected);
}

// Rows set which password keys the last record holds and what the dialog then offers: the login
// list always follows the records in file order.
void TestLoginDialog::savedAccountsFileFillsTheLoginListAndTheLastAccount_data()
{
    QTest::addColumn<QByteArray>("accounts");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("loginText");
    QTest::addColumn<QString>("password");

    const QJsonObject a = record(QStringLiteral("1001"), QStringLiteral("S"));
    const QJsonObject b = record(QStringLiteral("2002"), QStringLiteral("S"));
    const QString master = QStringLiteral("master_password");
    const QString investor = QStringLiteral("investor_password");
    const QStringList both{QStringLiteral("1001"), QStringLiteral("2002")};

    // The last record has a main password, so its login and password are offered.
    QTest::newRow("last account offered with its main password")
        << accountsJson({a, recordWith(b, master, QStringLiteral("m2"))}) << both << "2002" << "m2";
    // Without a main password the read-only one is offered instead.
    QTest::newRow("read-only password when no main one is kept")
        << accountsJson({a, recordWith(b, investor, QStringLiteral("i2"))}) << both << "2002" << "i2";
    // A main password key that is present but empty takes precedence: the account is not offered
    // and the edit text falls back to the first item, 1001, with no password.
    QTest::newRow("an empty main password key wins over a read-only password")
        << accountsJson({a, recordWith(recordWith(b, master, QString()), investor, QStringLiteral("i2"))})
        << both << "1001" << "";
    // Only the last record decides; the first record's main password is not offered, so the text
    // is 1001 and the password empty.
    QTest::newRow("last account without a password is not offered")
        << accountsJson({recordWith(a, master, QStringLiteral("m1")), b}) << both << "1001" << "";
    // The second record has no account key, so only 1001 is listed.
    QTest::newRow("records without an account are left out")
        << accountsJson({a, QJsonObject{{QStringLiteral("server_name"), QStringLiteral("S")}}})
        << QStringList{QStringLiteral("1001")} << "1001" << "";
    // The last four rows hold content that is not a list of records; every one must yield an empty
    // list, index -1 and no password.
    QTest::newRow("no file") << QByteArray() << QStringList() << "" << "";
    QTest::newRow("damaged file") << QByteArray("[{\"account\": \"1001\", \"mas") << QStringList() << "" << "";
    QTest::newRow("object instead of a list")
        << QByteArray("{\"account\": \"1001\"}") << QStringList() << "" << "";
    QTest::newRow("list of plain values") << QByteArray("[1, \"x\", null]") << QStringList() << "" << "";
    QTest::newRow("binary junk") << QByteArray("\x00\xff\xfe{[", 5) << QStringList() << "" << "";
}

void TestLoginDialog::savedAccountsFileFillsTheLoginListAndTheLastAccount()
{
    QFETCH(QByteArray, accounts);
    QFETCH(QStringList, items);
    QFETCH(QString, loginText);
    QFETCH(QString, password);

    // A default-constructed QByteArray marks the "no file" row; the binary junk row is not null,
    // so it is written.
    if (!accounts.isNull())
        writeAccounts(accounts);
    LoginDialog dialog;
    Form form(dialog);
    QCOMPARE(itemTexts(form.login), items);
    // With items the current index is expected to stay 0 even when the edit text names the last
    // account, as in the first row.
    QCOMPARE(form.login->currentIndex(), items.isEmpty() ? -1 : 0);
    QCOMPARE(form.login->currentText(), loginText);
    QCOMPARE(dialog.password(), password);
}

void TestLoginDialog::choosingAnAccountFillsItsOwnPasswordAndServerNotThoseOfItsListPlace()
{
    // The second account has the only saved login: by list place it would be
    // the first account's, and its password would go out with login 1001.
    writeAccounts(accountsJson({record(QStringLiteral("1001"), QStringLiteral("Alpha")),
                                record(QStringLiteral("2002"), QStringLiteral("Beta"))}));
    writeLoginFile(QStringLiteral("Beta"), QStringLiteral("2002"), "2002;beta-pass;ws://10.0.0.2:9001");

    LoginDialog dialog;
    Form form(dialog);
    // Servers arrive after construction, as from a broker list; the first one listed is selected
    // here.
    dialog.addServer(QStringLiteral("Alpha"), QStringLiteral("10.0.0.1"));
    dialog.addServer(QStringLiteral("Beta"), QStringLiteral("10.0.0.2"));
    QCOMPARE(form.login->currentText(), QStringLiteral("1001"));
    // 1001 has no saved login, so nothing is filled even though 2002 has a password.
    QCOMPARE(dialog.password(), QString());
    QCOMPARE(dialog.serverName(), QStringLiteral("Alpha"));

    // The password and server must come from the saved entry for Beta/2002, matched by server name
    // and number.
    form.login->setCurrentIndex(1);
    QCOMPARE(dialog.login(), qint64(2002));
    QCOMPARE(dialog.password(), QStringLiteral("beta-pass"));
    QCOMPARE(dialog.serverName(), QStringLiteral("Beta"));
    QCOMPARE(dialog.serverAddress(), QStringLiteral("10.0.0.2"));

    // Back to 1001, which has no saved login, so the filled password must be cleared.
    form.login->setCurrentIndex(0);
    QCOMPARE(dialog.login(), qint64(1001));
    QCOMPARE(dialog.password(), QString());
}

// Login 5 is saved under both servers, so a lookup by number alone could give the wrong password;
// each list entry must keep its own server.
void TestLoginDialog::oneNumberSavedUnderTwoServersKeepsEachPasswordWithItsServer()
{
    writeAccounts(accountsJson({record(QStringLiteral("5"), QStringLiteral("One")),
                                record(QStringLiteral("5"), QStringLiteral("Two"))}));
    writeLoginFile(QStringLiteral("One"), QStringLiteral("5"), "5;pass-one;ws://10.0.0.1:9001");
    writeLoginFile(QStringLiteral("Two"), QStringLiteral("5"), "5;pass-two;ws://10.0.0.2:9001");

    LoginDialog dialog;
    Form form(dialog);
    dialog.addServer(QStringLiteral("One"), QStringLiteral("10.0.0.1"));
    dialog.addServer(QStringLiteral("Two"), QStringLiteral("10.0.0.2"));

    form.login->setCurrentIndex(1);
    QCOMPARE(dialog.password(), QStringLiteral("pass-two"));
    QCOMPARE(dialog.serverName(), QStringLiteral("Two"));
    form.login->setCurrentIndex(0);
    QCOMPARE(dialog.password(), QStringLiteral("pass-one"));
    QCOMPARE(dialog.serverName(), QStringLiteral("One"));

    // A refreshed broker list selects the server of the chosen entry again.
    dialog.clearServers();
    // The order is reversed so that an entry picked by list position would give Two; the chosen
    // entry's server One must be selected.
    dialog.addServer(QStringLiteral("Two"), QStringLiteral("10.0.0.2"));
    dialog.addServer(QStringLiteral("One"), QStringLiteral("10.0.0.1"));
    QCOMPARE(dialog.serverName(), QStringLiteral("One"));
}

void TestLoginDialog::aFilledPasswordNeverStaysBesideAnotherLogin()
{
    writeAccounts(accountsJson({record(QStringLiteral("2002"), QStringLiteral("Beta"))}));
    writeLoginFile(QStringLiteral("Beta"), QStringLiteral("2002"), "2002;beta-pass;ws://10.0.0.2:9001");

    LoginDialog dialog;
    Form form(dialog);
    QCOMPARE(dialog.password(), QStringLiteral("beta-pass"));

    // 3003 has no saved login, so the password filled in for 2002 must not go out with it.
    form.login->setEditText(QStringLiteral("3003"));
    QCOMPARE(dialog.password(), QString());

    // What the trader typed is the trader's: changing the login keeps it.
    form.password->setFocus();
    // Keys typed into the field count as the trader's own input, unlike a password the dialog
    // filled in itself.
    QTest::keyClicks(form.password, QStringLiteral("typed"));
    form.login->setEditText(QStringLiteral("4004"));
    QCOMPARE(dialog.password(), QStringLiteral("typed"));
}

// The window sets login, password and server in either order; both orders must end with all three
// values as set.
void TestLoginDialog::valuesHandedOverByTheWindowStayTogether()
{
    LoginDialog dialog;
    dialog.addServer(QStringLiteral("Alpha"), QStringLiteral("10.0.0.1"));
    dialog.addServer(QStringLiteral("Beta"), QStringLiteral("10.0.0.2"));

    // A new demo account: login, password, then the server.
    dialog.setLogin(777);
    dialog.setPassword(QStringLiteral("demo-pass"));
    dialog.selectServer(QStringLiteral("Beta"));
    QCOMPARE(dialog.login(), qint64(777));
    QCOMPARE(dialog.password(), QStringLiteral("demo-pass"));
    QCOMPARE(dialog.serverName(), QStringLiteral("Beta"));

    // A saved account from the tree: server, login, then its password.
    dialog.selectServer(QStringLiteral("Alpha"));
    dialog.setLogin(888);
    // 888 has no saved login, so setLogin clears the password before the window supplies its own.
    QCOMPARE(dialog.password(), QString());
    dialog.setPassword(QStringLiteral("saved-pass"));
    QCOMPARE(dialog.login(), qint64(888));
    QCOMPARE(dialog.password(), QStringLiteral("saved-pass"));
    QCOMPARE(dialog.serverName(), QStringLiteral("Alpha"));
}

// The saved login is for Beta, but the list arrives one server at a time, so the selection must
// change as matching names appear.
void TestLoginDialog::theSavedServerIsSelectedOnceTheBrokerListNamesIt()
{
    writeAccounts(accountsJson({record(QStringLiteral("2002"), QStringLiteral("Beta"))}));
    writeLoginFile(QStringLiteral("Beta"), QStringLiteral("2002"), "2002;beta-pass;ws://10.0.0.2:9001");
    LoginDialog dialog;

    dialog.addServer(QStringLiteral("Alpha"), QStringLiteral("10.0.0.1"));
    // Alpha matches neither name, so nothing is selected.
    QCOMPARE(dialog.serverName(), QString()); // neither the saved nor the default server yet
    dialog.addServer(QStringLiteral("Brovane Demo Server 2"), QStringLiteral("10.0.0.9"));
    // This entry is selected until the saved server appears.
    QCOMPARE(dialog.serverName(), QStringLiteral("Brovane Demo Server 2"));
    dialog.addServer(QStringLiteral("Beta"), QStringLiteral("10.0.0.2"));
    QCOMPARE(dialog.serverName(), QStringLiteral("Beta"));
    dialog.addServer(QStringLiteral("Gamma"), QStringLiteral("10.0.0.3"));
    // Once Beta, the saved server, is selected, a later entry does not take the selection.
    QCOMPARE(dialog.serverName(), QStringLiteral("Beta"));
}

// No login file is written, so only the accounts record supplies login, password and server.
void TestLoginDialog::theLastAccountsServerIsSelectedEvenWithoutASavedLogin()
{
    // The saved login was deleted from the tree; the record keeps its password.
    writeAccounts(accountsJson(
        {record(QStringLiteral("1001"), QStringLiteral("Alpha")),
         recordWith(record(QStringLiteral("2002"), QStringLiteral("Beta")),
                    QStringLiteral("master_password"), QStringLiteral("beta-pass"))}));
    LoginDialog dialog;
    dialog.addServer(QStringLiteral("Alpha"), QStringLiteral("10.0.0.1"));
    dialog.addServer(QStringLiteral("Beta"), QStringLiteral("10.0.0.2"));

    // The last record, 2002 with a main password, is offered, and its server Beta is selected once
    // the list names it.
    QCOMPARE(dialog.login(), qint64(2002));
    QCOMPARE(dialog.password(), QStringLiteral("beta-pass"));
    QCOMPARE(dialog.serverName(), QStringLiteral("Beta"));
}

// Ok accepts only a positive numeric login, a non-empty password and a server that has an address
// or a known fallback; the save check box does not affect acceptance.
void TestLoginDialog::okAcceptsOnlyCompleteInput_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    // The "-" marker lets a row leave the server list empty.
    QTest::addColumn<QString>("serverAddress"); // "-" leaves the server list empty
    QTest::addColumn<QString>("fallbackAddress");
    QTest::addColumn<bool>("savePassword");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("all filled") << "1001" << "p" << "10.0.0.1" << "" << true << true;
    QTest::newRow("all filled, password not saved") << "1001" << "p" << "10.0.0.1" << "" << false << true;
    QTest::newRow("empty login") << "" << "p" << "10.0.0.1" << "" << true << false;
    QTest::newRow("login not a number") << "abc" << "p" << "10.0.0.1" << "" << true << false;
    // Zero and negative numbers count as incomplete, just like text.
    QTest::newRow("login zero") << "0" << "p" << "10.0.0.1" << "" << true << false;
    QTest::newRow("negative login") << "-1001" << "p" << "10.0.0.1" << "" << true << false;
    QTest::newRow("empty password") << "1001" << "" << "10.0.0.1" << "" << true << false;
    QTest::newRow("no server") << "1001" << "p" << "-" << "" << true << false;
    // An entry with an empty address and no fallback is rejected; the next row shows a saved
    // address is enough.
    QTest::newRow("server without an address") << "1001" << "p" << "" << "" << true << false;
    QTest::newRow("server without an address, saved address known")
        << "1001" << "p" << "" << "ws://10.0.0.1:9001" << true << true;
}

void TestLoginDialog::okAcceptsOnlyCompleteInput()
{
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(QString, serverAddress);
    QFETCH(QString, fallbackAddress);
    QFETCH(bool, savePassword);
    QFETCH(bool, accepted);

    LoginDialog dialog;
    Form form(dialog);
    if (serverAddress != QLatin1String("-"))
        dialog.addServer(QStringLiteral("Alpha"), serverAddress);
    // An empty fallback is passed in most rows, so only the last row has a saved address to fall
    // back on.
    dialog.setServerAddress(fallbackAddress);
    form.login->setEditText(login);
    form.password->setText(password);
    form.save->setChecked(savePassword);

    // The spy counts accepted signals, so a rejected click must emit none.
    QSignalSpy spy(&dialog, &QDialog::accepted);
    form.buttons->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(spy.count(), accepted ? 1 : 0);
    // A dialog that was never accepted keeps QDialog's initial result, Rejected.
    QCOMPARE(dialog.result(), accepted ? int(QDialog::Accepted) : int(QDialog::Rejected));
}

void TestLoginDialog::serverAddressIsAHostThatGetsTheSchemeOnce_data()
{
    QTest::addColumn<QString>("itemAddress");
    QTest::addColumn<QString>("fallback");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("webSocketUrl");

    QTest::newRow("broker list address") << "10.0.0.1:9100" << "" << "10.0.0.1:9100" << "ws://10.0.0.1:9100";
    QTest::newRow("broker list address without a port") << "10.0.0.1" << "" << "10.0.0.1" << "ws://10.0.0.1:9001";
    QTest::newRow("the entry's own address wins over a saved one")
        << "10.0.0.1" << "ws://10.0.0.7:9001" << "10.0.0.1" << "ws://10.0.0.1:9001";
    QTest::newRow("saved URL used when the entry has none")
        << "" << "ws://10.0.0.7:9001" << "10.0.0.7:9001" << "ws://10.0.0.7:9001";
    QTest::newRow("saved URL with capital scheme") << "" << "WS://10.0.0.7:9001" << "10.0.0.7:9001"
                                                   << "ws://10.0.0.7:9001";
    QTest::newRow("saved bare address") << "" << "10.0.0.7:9002" << "10.0.0.7:9002" << "ws://10.0.0.7:9002";
}

void TestLoginDialog::serverAddressIsAHostThatGetsTheSchemeOnce()
{
    QFETCH(QString, itemAddress);
    QFETCH(QString, fallback);
    QFETCH(QString, address);
    QFETCH(QString, webSocketUrl);

    LoginDialog dialog;
    dialog.addServer(QStringLiteral("Alpha"), itemAddress);
    dialog.setServerAddress(fallback);
    QCOMPARE(dialog.serverAddress(), address);
    // The connection builds its URL from the address as it does for any entry.
    QCOMPARE(TradeClient::webSocketUrl(dialog.serverAddress()), webSocketUrl);
}

// Names are matched exactly and case-sensitively; an unknown name leaves the current selection in
// place.
void TestLoginDialog::selectingAServerMatchesItsNameExactly()
{
    LoginDialog dialog;
    dialog.addServer(QStringLiteral("Alpha"), QStringLiteral("10.0.0.1"));
    dialog.addServer(QStringLiteral("Beta"), QStringLiteral("10.0.0.2"));
    QCOMPARE(dialog.serverName(), QStringLiteral("Alpha"));

    dialog.selectServer(QStringLiteral("beta"));
    QCOMPARE(dialog.serverName(), QStringLiteral("Alpha"));
    dialog.selectServer(QStringLiteral("Beta"));
    QCOMPARE(dialog.serverName(), QStringLiteral("Beta"));
    dialog.selectServer(QStringLiteral("Gamma"));
    QCOMPARE(dialog.serverName(), QStringLiteral("Beta"));

    dialog.clearServers();
    // After clearing, both name and address are empty, not those of the last selection.
    QCOMPARE(dialog.serverName(), QString());
    QCOMPARE(dialog.serverAddress(), QString());
}

void TestLoginDialog::loginsAboveTheIntRangeSurvive()
{
    // 5000000001 is above 2147483647, the largest 32-bit int, so any step that narrowed the login
    // to int would alter it.
    const qint64 big = Q_INT64_C(5000000001);
    writeLoginFile(QStringLiteral("Alpha"), QString::number(big), "5000000001;big-pass;ws://10.0.0.1:9001");
    writeAccounts(accountsJson({record(QString::number(big), QStringLiteral("Alpha"))}));

    LoginDialog dialog;
    QCOMPARE(dialog.login(), big);
    QCOMPARE(dialog.password(), QStringLiteral("big-pass"));
    // value(0) gives a default SavedLogin if the list is empty, so the compare fails instead of
    // the test crashing.
    QCOMPARE(dialog.savedLogins().value(0).login, big);
    dialog.setLogin(big + 1);
    QCOMPARE(dialog.login(), big + 1);

    // Removal must find the folder by the 64-bit number, and accountFolderPath must name the same
    // folder.
    QVERIFY(dialog.removeAccountFolder(QStringLiteral("Alpha"), big));
    QVERIFY(!QDir(accountFolderPath(QStringLiteral("Alpha"), big)).exists());
}

// Login 7 is saved in the zero-padded folder "007" under Alpha and also under Beta, so removal
// must use the folder found by the scan, not a path rebuilt from the number.
void TestLoginDialog::deletingASavedLoginRemovesTheFolderItWasFoundIn()
{
    const QString padded = writeLoginFile(QStringLiteral("Alpha"), QStringLiteral("007"), "7;p7;ws://h:1");
    const QString other = writeLoginFile(QStringLiteral("Alpha"), QStringLiteral("8"), "8;p8;ws://h:1");
    const QString sameNumberElsewhere = writeLoginFile(QStringLiteral("Beta"), QStringLiteral("7"), "7;b7;ws://h:1");
    // An extra file makes the folder non-empty, so the check below fails unless the folder is
    // removed together with its contents.
    QFile chartFile(padded + QStringLiteral("/charts"));
    QVERIFY(chartFile.open(QIODevice::WriteOnly));
    chartFile.close();

    LoginDialog dialog;
    QCOMPARE(dialog.savedLogins().size(), 3);
    QVERIFY(dialog.removeAccountFolder(QStringLiteral("Alpha"), 7));

    QVERIFY(!QDir(padded).exists());
    QVERIFY(QDir(other).exists());
    QVERIFY(QDir(sameNumberElsewhere).exists());
    // The dialog's own list must drop the entry as well as the folder on disk.
    QCOMPARE(dialog.savedLogins().size(), 2);
    for (const SavedLogin &saved : dialog.savedLogins())
        QVERIFY(!(saved.server == QLatin1String("Alpha") && saved.login == 7));
}

// Only logins found when the dialog was built can be deleted: an unknown number or server returns
// false and leaves every folder in place.
void TestLoginDialog::deletingAnUnknownLoginTouchesNothing()
{
    const QString folder = writeLoginFile(QStringLiteral("Alpha"), QStringLiteral("7"), "7;p7;ws://h:1");
    LoginDialog dialog;

    // Written after the scan: the dialog does not know it yet.
    const QString later = writeLoginFile(QStringLiteral("Alpha"), QStringLiteral("9"), "9;p9;ws://h:1");
    QVERIFY(!dialog.removeAccountFolder(QStringLiteral("Alpha"), 9));
    QVERIFY(!dialog.removeAccountFolder(QStringLiteral("Beta"), 7));
    QVERIFY(QDir(folder).exists());
    QVERIFY(QDir(later).exists());
    QCOMPARE(dialog.savedLogins().size(), 1);
}

// Q_OBJECT is declared in this file, so the moc output is included at its end.
QTEST_MAIN(TestLoginDialog)
#include "tst_logindialog.moc"
