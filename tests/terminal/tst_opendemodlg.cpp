/*
 * Tests the demo-account dialog against a local HTTP service bound to its own loopback address at
 * the port the dialog always posts to. Form looks up the dialog's widgets by object name once, and
 * each test fills them, presses Register, then checks what the service received and what the
 * dialog shows afterwards. Before each test, init starts a fresh service and seeds the clipboard;
 * cleanup frees the port again. Started with the register-once argument, main runs a single
 * registration in a child process instead of the tests, so passwords drawn in two separate program
 * runs can be compared.
 */
#include "opendemodlg.h"

#include "localhttpservice.h"
#include "loggedlines.h"
#include "modalboxcloser.h"
#include "refusedreply.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkReply>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// The account service's port is fixed, so the test takes a loopback address
// of its own.
const QHostAddress kServiceAddress(QStringLiteral("127.0.0.41"));
// The dialog chooses this port by itself, so the test must listen on it; the Host header check
// expects it as well.
constexpr quint16 kServicePort = 9004;
// The same address as text, used as the host of every server entry and inside the expected request
// URL and Host header.
const QString kHost = QStringLiteral("127.0.0.41");

// The wait label shows this text when a registration gives up; showsFailure compares the label
// against it.
const QString kFailureText = QStringLiteral("Can not create demo account!");
// init puts this on the clipboard before each test, so a test can show that Copy never wrote
// anything.
const QString kUntouched = QStringLiteral("clipboard before the test");

// Holds non-owning pointers to the dialog's child widgets, found by object name; the dialog owns
// them and must outlive the Form.
struct Form
{
    // Each lookup yields null when no child of that type carries the name. Only complete() checks
    // for that; the other members dereference the pointers directly.
    explicit Form(OpenDemoDlg &dlg)
        : server(dlg.findChild<QComboBox *>("cbServer"))
        , leverage(dlg.findChild<QComboBox *>("cbLeverage"))
        , deposit(dlg.findChild<QComboBox *>("cbDeposit"))
        , firstName(dlg.findChild<QLineEdit *>("txtFirstName"))
        , lastName(dlg.findChild<QLineEdit *>("txtLastName"))
        , email(dlg.findChild<QLineEdit *>("txtEmail"))
        , phone(dlg.findChild<QLineEdit *>("txtPhoneNumber"))
        , agree(dlg.findChild<QCheckBox *>("chk_Agree"))
        , registerButton(dlg.findChild<QPushButton *>("btnRegister"))
        , copyButton(dlg.findChild<QPushButton *>("btnCopy"))
        , proceedButton(dlg.findChild<QPushButton *>("btnLogout"))
        , wait(dlg.findChild<QLabel *>("txtWait"))
        , login(dlg.findChild<QLabel *>("lblLogin"))
        , password(dlg.findChild<QLabel *>("lblPassword"))
        , investorPassword(dlg.findChild<QLabel *>("lblPassword1"))
        , serverName(dlg.findChild<QLabel *>("lblServerName"))
        , details(dlg.findChild<QWidget *>("grpDetails"))
    {
    }

    // True only when all seventeen lookups found a widget, which catches a renamed widget before
    // other tests fail on it with a crash.
    bool complete() const
    {
        return server && leverage && deposit && firstName && lastName && email && phone && agree
            && registerButton && copyButton && proceedButton && wait && login && password
            && investorPassword && serverName && details;
    }

    // Sets only the text fields and the acceptance box, leaving server, deposit and leverage as
    // prepare() chose them. The defaults pass every check of the form.
    void fill(const QString &first = QStringLiteral("Ayse"),
              const QString &last = QStringLiteral("Yilmaz"))
    {
        firstName->setText(first);
        lastName->setText(last);
        email->setText(QStringLiteral("ayse@example.com"));
        phone->setText(QStringLiteral("+90 555 000 00 00"));
        agree->setChecked(true);
    }

    // Both visibility and enabled state are checked for Copy and Proceed, because tests also press
    // hidden buttons by code and only a disabled button ignores that.
    bool showsAccount() const
    {
        return !copyButton->isHidden() && copyButton->isEnabled() && !proceedButton->isHidden()
            && proceedButton->isEnabled() && !details->isHidden() && wait->isHidden()
            && registerButton->isHidden();
    }

    // After a failure the wait label stays visible with the failure text while Register, Copy,
    // Proceed and the details are all hidden. Copy and Proceed must also be disabled, so a click
    // made by code does nothing.
    bool showsFailure() const
    {
        return !wait->isHidden() && wait->text() == kFailureText && registerButton->isHidden()
            && copyButton->isHidden() && !copyButton->isEnabled() && proceedButton->isHidden()
            && !proceedButton->isEnabled() && details->isHidden();
    }

    // Non-owning pointers, in the order the constructor fills them.
    QComboBox *server, *leverage, *deposit;
    QLineEdit *firstName, *lastName, *email, *phone;
    QCheckBox *agree;
    QPushButton *registerButton, *copyButton, *proceedButton;
    QLabel *wait, *login, *password, *investorPassword, *serverName;
    QWidget *details;
};

// Two entries; the second, at host:7000 by default, is the one the dialog preselects, as
// preferredDemoServerIsPreselectedOtherwiseTheFirst shows. Passing another address tests how the
// dialog reads it.
QList<ServerInfo> servers(const QString &address = kHost + QStringLiteral(":7000"))
{
    return {{QStringLiteral("Brovane Live"), kHost, 1},
            {QStringLiteral("Brovane Demo Server 2"), address, 1}};
}

// Builds the body by joining bytes, so the passwords go in unescaped and callers pass plain
// letters and digits. For example, account(700001) gives
// {"login":700001,"master_password":"Mp4ss","investor_password":"Iv4ss","balance":5000}.
QByteArray account(qint64 login, const QByteArray &master = "Mp4ss", const QByteArray &investor = "Iv4ss")
{
    return "{\"login\":" + QByteArray::number(login) + ",\"master_password\":\"" + master
        + "\",\"investor_password\":\"" + investor + "\",\"balance\":5000}";
}

// A request counts as out while some QNetworkReply is still among the dialog's descendants;
// findChildren searches recursively, so a reply held under a child manager counts too.
bool requestOut(const OpenDemoDlg &dlg)
{
    return !dlg.findChildren<QNetworkReply *>().isEmpty();
}

// Started with this argument, the test program is a second run of the
// terminal: it registers once on this test's account service and ends.
const char kRegisterOnce[] = "--register-once";

// Runs in the child process. It exits with 0 once the request has come back, 2 if pressing
// Register started no request, and 3 if the request was still out after ten seconds; the parent
// test accepts only 0.
int registerOnce(int argc, char *argv[])
{
    // main returns here before it builds its own application, so the child needs one of its own
    // for the widgets.
    QApplication app(argc, argv);
    OpenDemoDlg dlg;
    Form form(dlg);
    dlg.prepare(servers());
    form.fill();
    form.registerButton->click();
    if (!requestOut(dlg))
        return 2;
    return QTest::qWaitFor([&] { return !requestOut(dlg); }, 10000) ? 0 : 3;
}

} // namespace

// Each slot gets a new service from init and gives it up in cleanup, so no held or canned answer
// leaks into the next test.
class TestOpenDemoDlg : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void registrationPostsTheCompactCreateRequestToPort9004OfTheServerHost();
    void createdAccountIsShownCopiedAndHandedToLogin();
    void answerWithoutAnAccountOffersNothing_data();
    void answerWithoutAnAccountOffersNothing();
    void formIsCheckedInOrderBeforeAnythingIsSent_data();
    void formIsCheckedInOrderBeforeAnythingIsSent();
    void serverAddressGivesOnlyTheHost_data();
    void serverAddressGivesOnlyTheHost();
    void preferredDemoServerIsPreselectedOtherwiseTheFirst();
    void silentServiceGivesRegisterBackAfterTheTimeout();
    void lateAnswerDuringTheTimeoutBoxIsShownAndKeepsRegisterAway();
    void lateAnswerIsShownWithTheServerItWasAskedOn();
    void answerAfterReopeningIsShownButLogsInOnlyToAListedServer();
    void passwordsCannotBeReproducedBySeedingTheLibraryGenerator();
    void passwordsDifferFromOneRunOfTheProgramToTheNext();
    void closingTheDialogWithARequestOutDropsTheRequest();
    void anAnswerTheTerminalCannotTakeFailsTheRegistration_data();
    void anAnswerTheTerminalCannotTakeFailsTheRegistration();

private:
    // Fills the form, presses Register and waits until the service has the request.
    bool registerAndWait(OpenDemoDlg &dlg, Form &form);

    // A test may reset this early so that nobody is listening and the connection is refused.
    std::unique_ptr<LocalHttpService> service;
};

void TestOpenDemoDlg::init()
{
    service = std::make_unique<LocalHttpService>();
    // Fails the test at once when another process holds the fixed port, instead of letting
    // requests go elsewhere.
    QVERIFY2(service->listen(kServiceAddress, kServicePort), "the account service port is taken");
    QGuiApplication::clipboard()->setText(kUntouched);
}

// Frees the port so the next init can listen on it again.
void TestOpenDemoDlg::cleanup()
{
    service.reset();
}

// Counts requests before the click, so the wait also works for a second registration in the same
// test. Returns false when validation kept the dialog from creating a reply, or when the service
// saw nothing within five seconds.
bool TestOpenDemoDlg::registerAndWait(OpenDemoDlg &dlg, Form &form)
{
    const int before = service->requests().size();
    form.registerButton->click();
    return requestOut(dlg)
        && QTest::qWaitFor([&] { return service->requests().size() > before; }, 5000);
}

// Answers are held, so the dialog stays in its waiting state long enough for the wait label and
// the hidden Register button to be checked.
void TestOpenDemoDlg::registrationPostsTheCompactCreateRequestToPort9004OfTheServerHost()
{
    OpenDemoDlg dlg;
    Form form(dlg);
    QVERIFY(form.complete());
    dlg.prepare(servers(kHost + QStringLiteral(":7000")));
    // A first name with blanks on both sides shows whether the dialog trims names before sending.
    form.fill(QStringLiteral(" Ayse "), QStringLiteral("Yilmaz"));
    form.deposit->setCurrentText(QStringLiteral("100000 USD"));
    form.leverage->setCurrentText(QStringLiteral("1:500"));
    service->holdAnswers();

    QVERIFY(registerAndWait(dlg, form));

    QCOMPARE(form.wait->text(), QStringLiteral("Please waitting while processing..."));
    QVERIFY(!form.wait->isHidden());
    QVERIFY(form.registerButton->isHidden());

    QCOMPARE(service->requests().size(), 1);
    const LocalHttpService::Request request = service->requests().first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, QByteArray("/account/create"));
    QCOMPARE(request.header("Host"), QByteArray("127.0.0.41:9004"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));

    const QJsonObject sent = QJsonDocument::fromJson(request.body).object();
    const QString master = sent.value("master_password").toString();
    const QString investor = sent.value("investor_password").toString();
    // The passwords are random, so only their form is checked: exactly five ASCII letters or
    // digits. The expected body is then built from the values read back.
    const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9]{5}$"));
    QVERIFY2(shape.match(master).hasMatch(), qPrintable(master));
    QVERIFY2(shape.match(investor).hasMatch(), qPrintable(investor));
    // Blanks around a name are kept as typed; numbers go as numbers.
    const QByteArray expected = "{\"amount\":100000,\"email\":\"ayse@example.com\",\"group\":\"demo\","
                                "\"investor_password\":\"" + investor.toLatin1() + "\",\"leverage\":500,"
                                "\"manager_login\":1000,\"master_password\":\"" + master.toLatin1() + "\","
                                "\"name\":\" Ayse  Yilmaz\",\"phone\":\"+90 555 000 00 00\"}";
    // A byte comparison: compact JSON with keys in alphabetical order and no spaces. The name is "
    // Ayse " and "Yilmaz" joined by one blank, which keeps the first name's trailing blank and
    // gives two blanks in the middle.
    QCOMPARE(request.body, expected);
}

void TestOpenDemoDlg::createdAccountIsShownCopiedAndHandedToLogin()
{
    OpenDemoDlg dlg;
    Form form(dlg);
    dlg.prepare(servers());
    form.fill();
    dlg.show();
    // Beyond 32 bits: a login must arrive whole.
    service->answerWith(200, account(5000000001LL, "Xy7Zq", "Ro9Ly"));
    QSignalSpy relogin(&dlg, &OpenDemoDlg::relogin);

    // The service answers at once; the login is above 32 bits, so a truncating conversion would
    // show a different number.
    QVERIFY(registerAndWait(dlg, form));
    QTRY_VERIFY(form.showsAccount());

    QCOMPARE(form.login->text(), QStringLiteral("5000000001"));
    QCOMPARE(form.password->text(), QStringLiteral("Xy7Zq"));
    QCOMPARE(form.investorPassword->text(), QStringLiteral("Ro9Ly"));
    // The server name is the entry the request was made on, here the preselected second entry.
    QCOMPARE(form.serverName->text(), QStringLiteral("Brovane Demo Server 2"));

    form.copyButton->click();
    QCOMPARE(QGuiApplication::clipboard()->text(QClipboard::Clipboard),
             QStringLiteral("{Login: 5000000001, Main Password: Xy7Zq, Investor Password: Ro9Ly}"));

    // The main window connects by this signature.
    QVERIFY(dlg.metaObject()->indexOfSignal("relogin(qint64,QString,QString)") >= 0);
    form.proceedButton->click();
    QCOMPARE(relogin.count(), 1);
    QCOMPARE(relogin.at(0).at(0).value<qint64>(), 5000000001LL);
    QCOMPARE(relogin.at(0).at(1).toString(), QStringLiteral("Xy7Zq"));
    QCOMPARE(relogin.at(0).at(2).toString(), QStringLiteral("Brovane Demo Server 2"));
    // Proceeding only emits the signal; the dialog remains open until its receiver hides it.
    QVERIFY(dlg.isVisible()); // the main window hides it once the login succeeds
}

// "answer" makes the service reply with the status and body, "absent" leaves nobody listening, and
// "close" drops the connection without replying; those last two ignore status and body.
void TestOpenDemoDlg::answerWithoutAnAccountOffersNothing_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("error status, even with an account in the body") << "answer" << 500 << account(700001);
    QTest::newRow("not found") << "answer" << 404 << QByteArray("{}");
    QTest::newRow("nobody listening: connection refused") << "absent" << 0 << QByteArray();
    QTest::newRow("connection closed without an answer") << "close" << 0 << QByteArray();
    QTest::newRow("answer that is not JSON") << "answer" << 200 << QByteArray("<html>busy</html>");
    QTest::newRow("empty answer") << "answer" << 200 << QByteArray();
    QTest::newRow("JSON array instead of an object") << "answer" << 200 << QByteArray("[700001]");
    QTest::newRow("object without a login") << "answer" << 200
        << QByteArray(R"({"master_password":"Ab123","investor_password":"Cd456"})");
    // Login 0 and a negative login both count as no account; only a positive number is taken as
    // one.
    QTest::newRow("login 0") << "answer" << 200 << account(0);
    QTest::newRow("negative login") << "answer" << 200 << account(-7);
    QTest::newRow("login in words") << "answer" << 200
        << QByteArray(R"({"login":"seven","master_password":"Ab123","investor_password":"Cd456"})");
}

void TestOpenDemoDlg::answerWithoutAnAccountOffersNothing()
{
    QFETCH(QString, service);
    QFETCH(int, status);
    QFETCH(QByteArray, body);

    OpenDemoDlg dlg;
    Form form(dlg);
    dlg.prepare(servers());
    form.fill();
    QSignalSpy relogin(&dlg, &OpenDemoDlg::relogin);
    // The local string shadows the member here, so the member is reached through this.
    if (service == "absent")
        this->service.reset();
    else if (service == "close")
        this->service->closeWithoutAnswer();
    else
        this->service->answerWith(status, body);

    form.registerButton->click();
    // A refused connection may fail before click() returns, so either an outstanding request or
    // the failure state is accepted right after the click.
    QVERIFY(requestOut(dlg) || form.showsFailure());
    QTRY_VERIFY(form.showsFailure());

    QVERIFY(form.login->text().isEmpty());
    QVERIFY(form.password->text().isEmpty());
    QVERIFY(form.serverName->text().isEmpty());
    // Even pressed behind the form's back: no logout into an account that does not exist.
    form.proceedButton->click();
    form.copyButton->click();
    QCOMPARE(relogin.count(), 0);
    QCOMPARE(QGuiApplication::clipboard()->text(QClipboard::Clipboard), kUntouched);
    // After a failure the dialog keeps no reply among its children.
    QVERIFY(!requestOut(dlg)); // reply and manager released
}

void TestOpenDemoDlg::formIsCheckedInOrderBeforeAnythingIsSent_data()
{
    QTest::addColumn<bool>("listServers");
    QTest::addColumn<bool>("deposits");
    QTest::addColumn<bool>("leverages");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("message");

    // The dialog checks server, deposit, leverage, the acceptance box, then first name, last name,
    // email and phone, and reports only the first check that fails; each row leaves exactly one
    // earlier check failing.
    QTest::newRow("no broker list yet, nothing filled")
        << false << true << true << false << "" << "" << "" << "" << "Server is not available";
    QTest::newRow("no deposit choices, nothing filled")
        << true << false << true << false << "" << "" << "" << "" << "Deposit is not available";
    QTest::newRow("no leverage choices, nothing filled")
        << true << true << false << false << "" << "" << "" << "" << "Leverage is not available";
    // Empty fields are not reported while the box is unticked, because acceptance is checked
    // before them.
    QTest::newRow("server listed, four fields empty, box unticked: only the acceptance is asked")
        << true << true << true << false << "" << "" << "" << "" << "Please check accept button";
    QTest::newRow("everything filled but unticked")
        << true << true << true << false << "Ayse" << "Yilmaz" << "a@b.c" << "1"
        << "Please check accept button";
    QTest::newRow("ticked, all four empty: first name first")
        << true << true << true << true << "" << "" << "" << ""
        << "Please input first name correctly";
    // A name of blanks only counts as empty, so the check looks at the text without its
    // surrounding whitespace.
    QTest::newRow("first name of blanks only")
        << true << true << true << true << "   " << "Yilmaz" << "a@b.c" << "1"
        << "Please input first name correctly";
    QTest::newRow("last name empty")
        << true << true << true << true << "Ayse" << "" << "" << ""
        << "Please input last name correctly";
    QTest::newRow("email of a tab and blanks")
        << true << true << true << true << "Ayse" << "Yilmaz" << "\t  " << "1"
        << "Please input email correctly";
    QTest::newRow("phone empty")
        << true << true << true << true << "Ayse" << "Yilmaz" << "a@b.c" << ""
        << "Please input phone number correctly";
}

void TestOpenDemoDlg::formIsCheckedInOrderBeforeAnythingIsSent()
{
    QFETCH(bool, listServers);
    QFETCH(bool, deposits);
    QFETCH(bool, leverages);
    QFETCH(bool, accepted);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, email);
    QFETCH(QString, phone);
    QFETCH(QString, message);

    OpenDemoDlg dlg;
    Form form(dlg);
    // An empty list leaves the server combo empty, which is the first check's condition.
    dlg.prepare(listServers ? servers() : QList<ServerInfo>());
    if (!deposits)
        form.deposit->clear();
    if (!leverages)
        form.leverage->clear();
    form.agree->setChecked(accepted);
    form.firstName->setText(first);
    form.lastName->setText(last);
    form.email->setText(email);
    form.phone->setText(phone);

    ModalBoxCloser closer;
    form.registerButton->click();

    // Exactly one box per click: validation stops at the first failed check.
    QCOMPARE(closer.count(), 1);
    QCOMPARE(closer.title(), QStringLiteral("Demo Account"));
    QCOMPARE(closer.text(), message);
    QCOMPARE(closer.icon(), QMessageBox::Critical);
    QVERIFY(!requestOut(dlg));
    QVERIFY(!form.registerButton->isHidden());
    QVERIFY(form.wait->isHidden());
    // A rejected form keeps what was typed, so the trader can correct it instead of starting over.
    QCOMPARE(form.firstName->text(), first); // nothing typed is lost
    QVERIFY(service->requests().isEmpty());
}

void TestOpenDemoDlg::serverAddressGivesOnlyTheHost_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("sent");

    QTest::newRow("host alone") << kHost << true;
    QTest::newRow("host and the trade port") << kHost + ":9001" << true;
    QTest::newRow("host and the account port") << kHost + ":9004" << true;
    // Blanks around the address are dropped before the host is taken from it.
    QTest::newRow("blanks around") << " " + kHost + ":7000 " << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("port that is no number") << kHost + ":90x4" << false;
    QTest::newRow("user part") << "admin@" + kHost << false;
    QTest::newRow("path after the host") << kHost + "/account/delete" << false;
    QTest::newRow("blank inside the host") << "127.0.0 .41" << false;
    // Each rejected form names no host, or adds a user part, a path or a bad port, so no request
    // may go out for it.
    QTest::newRow("only a port") << ":7000" << false;
}

void TestOpenDemoDlg::serverAddressGivesOnlyTheHost()
{
    QFETCH(QString, address);
    QFETCH(bool, sent);

    OpenDemoDlg dlg;
    Form form(dlg);
    dlg.prepare(servers(address));
    form.fill();
    service->answerWith(200, account(700002));

    if (sent) {
        QVERIFY(registerAndWait(dlg, form));
        QCOMPARE(service->requests().first().path, QByteArray("/account/create"));
        QTRY_VERIFY(form.showsAccount());
    } else {
        // The dialog logs a warning containing this text when the address gives no usable host.
        // The test expects it, so it does not fail on an unexpected message.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("names no host"));
        form.registerButton->click();
        QVERIFY(!requestOut(dlg));
        // A bad address fails at once, without any wait, because no request was made.
        QVERIFY(form.showsFailure());
        QVERIFY(service->requests().isEmpty());
    }
}

void TestOpenDemoDlg::preferredDemoServerIsPreselectedOtherwiseTheFirst()
{
    OpenDemoDlg dlg;
    Form form(dlg);
    dlg.prepare(servers());
    // The second entry is chosen although it is listed second.
    QCOMPARE(form.server->currentText(), QStringLiteral("Brovane Demo Server 2"));
    QCOMPARE(form.server->count(), 2);

    form.fill();
    // A deposit is changed before reopening, to show that prepare() restores the defaults of 5000
    // USD and 1:100 and also clears the text fields and the box.
    form.deposit->setCurrentIndex(3);
    dlg.prepare({{QStringLiteral("Brovane Demo Server 3"), kHost, 1},
                 {QStringLiteral("brovane demo server 2"), kHost, 1}});
    // The preferred name spelled in other letter case is not taken as a match, so the first entry
    // is selected.
    QCOMPARE(form.server->currentText(), QStringLiteral("Brovane Demo Server 3"));
    QCOMPARE(form.server->currentData().toString(), kHost);
    QCOMPARE(form.deposit->currentText(), QStringLiteral("5000 USD"));
    QCOMPARE(form.leverage->currentText(), QStringLiteral("1:100"));
    QVERIFY(form.firstName->text().isEmpty());
    QVERIFY(!form.agree->isChecked());
}

void TestOpenDemoDlg::silentServiceGivesRegisterBackAfterTheTimeout()
{
    OpenDemoDlg dlg;
    Form form(dlg);
    // 100 ms makes the dialog give up quickly while the service holds its answer.
    dlg.setRequestTimeout(100);
    dlg.prepare(servers());
    form.fill();
    service->holdAnswers();
    ModalBoxCloser closer;

    QVERIFY(registerAndWait(dlg, form));
    QVERIFY(closer.waitForBoxes(1));
    QCOMPARE(closer.title(), QStringLiteral("Demo Account"));
    QCOMPARE(closer.text(), QStringLiteral("No connection with Server"));
    QCOMPARE(closer.icon(), QMessageBox::Critical);
    QVERIFY(!form.registerButton->isHidden());
    // After the timeout the wait label is either hidden or blank, and Register is offered again.
    QVERIFY(form.wait->isHidden() || form.wait->text().isEmpty());
    QVERIFY(form.copyButton->isHidden());

    // The trader may try again.
    QVERIFY(registerAndWait(dlg, form));
    // A second attempt reaches the service as a new request.
    QCOMPARE(service->requests().size(), 2);
}

void TestOpenDemoDlg::lateAnswerDuringTheTimeoutBoxIsShownAndKeepsRegisterAway()
{
    OpenDemoDlg dlg;
    Form form(dlg);
    dlg.setRequestTimeout(100);
    dlg.prepare(servers());
    form.fill();
    dlg.show();
    service->holdAnswers();
    bool shownWhileOpen = false;
    ModalBoxCloser closer;
    // The callback runs while the timeout box is still open; the held answer is released then, so
    // the account arrives while the box is showing.
    closer.setWhileOpen([&](QWidget *, const ModalBoxCloser::Box &) {
        service->answerHeld(200, account(700003));
        shownWhileOpen = QTest::qWaitFor([&] { return form.showsAccount(); }, 5000);
    });

    QVERIFY(registerAndWait(dlg, form));
    QVERIFY(closer.waitForBoxes(1));
    QCOMPARE(closer.text(), QStringLiteral("No connection with Server"));
    // The account appeared even while the modal box was up.
    QVERIFY(shownWhileOpen);
    // After the box is gone the account is still there and Register did not come back.
    QVERIFY(form.showsAccount());
    QCOMPARE(form.login->text(), QStringLiteral("700003"));
}

// Two requests overlap: the first is held on the preselected entry, while the second is answered
// on the other entry. When the first one's answer comes in late, it must carry its own server and
// not the one now selected.
void TestOpenDemoDlg::lateAnswerIsShownWithTheServerItWasAskedOn()
{
    OpenDemoDlg dlg;
    Form form(dlg);
    dlg.setRequestTimeout(100);
    dlg.prepare(servers());
    form.fill();
    QSignalSpy relogin(&dlg, &OpenDemoDlg::relogin);
    ModalBoxCloser closer;

    service->holdAnswers();
    QVERIFY(registerAndWait(dlg, form)); // on "Brovane Demo Server 2"
    QVERIFY(closer.waitForBoxes(1));

    form.server->setCurrentText(QStringLiteral("Brovane Live"));
    service->answerWith(200, account(800001));
    QVERIFY(registerAndWait(dlg, form));
    QTRY_COMPARE(form.login->text(), QStringLiteral("800001"));
    QCOMPARE(form.serverName->text(), QStringLiteral("Brovane Live"));

    // Releases the first request's answer, which reaches the dialog after the second account is
    // already shown.
    service->answerHeld(200, account(700004));
    QTRY_COMPARE(form.login->text(), QStringLiteral("700004"));
    QCOMPARE(form.serverName->text(), QStringLiteral("Brovane Demo Server 2"));
    form.proceedButton->click();
    QCOMPARE(relogin.count(), 1);
    QCOMPARE(relogin.at(0).at(0).value<qint64>(), 700004);
    // Proceeding logs in with the server of the request that was answered last.
    QCOMPARE(relogin.at(0).at(2).toString(), QStringLiteral("Brovane Demo Server 2"));
}

void TestOpenDemoDlg::answerAfterReopeningIsShownButLogsInOnlyToAListedServer()
{
    OpenDemoDlg dlg;
    Form form(dlg);
    dlg.prepare(servers());
    form.fill();
    QSignalSpy relogin(&dlg, &OpenDemoDlg::relogin);
    service->holdAnswers();
    QVERIFY(registerAndWait(dlg, form));

    // Reopened with a broker list that no longer names the server.
    dlg.prepare({{QStringLiteral("Brovane Live"), kHost, 1}});
    QVERIFY(!form.registerButton->isHidden());
    QVERIFY(form.wait->isHidden());

    service->answerHeld(200, account(700005));
    QTRY_VERIFY(form.showsAccount());
    QCOMPARE(form.login->text(), QStringLiteral("700005"));
    form.copyButton->click();
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("{Login: 700005, Main Password: Mp4ss, Investor Password: Iv4ss}"));
    form.proceedButton->click();
    // The answer is still shown and can be copied, but Proceed emits nothing, because its server
    // is no longer in the current list.
    QCOMPARE(relogin.count(), 0);

    // The next opening shows no account of the last one.
    dlg.prepare(servers());
    // Reopening clears the account fields left by the earlier registration.
    QVERIFY(form.login->text().isEmpty());
    QVERIFY(form.password->text().isEmpty());
    QVERIFY(form.proceedButton->isHidden());
}

// Each registration is preceded by seeding the library generator with the same value. If the
// passwords came from it, both runs would produce the same pair, so all four must differ.
void TestOpenDemoDlg::passwordsCannotBeReproducedBySeedingTheLibraryGenerator()
{
    OpenDemoDlg dlg;
    Form form(dlg);
    service->answerWith(500);
    QStringList passwords;
    for (int run = 0; run < 2; ++run) {
        dlg.prepare(servers());
        form.fill();
        // The same seed twice, as two starts of a program that never seeds would give.
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        qsrand(1);
        QT_WARNING_POP
        QVERIFY(registerAndWait(dlg, form));
        const QJsonObject sent = QJsonDocument::fromJson(service->requests().last().body).object();
        passwords << sent.value("master_password").toString()
                  << sent.value("investor_password").toString();
        QTRY_VERIFY(form.showsFailure());
    }
    QCOMPARE(passwords.size(), 4);
    const QString drawn = passwords.join(QStringLiteral(", "));
    // removeDuplicates returns how many entries it removed, so zero means all four passwords are
    // distinct.
    QVERIFY2(passwords.removeDuplicates() == 0, qPrintable(drawn));
}

// Two separate program runs, each registering once. Passwords seeded from something fixed at start
// would repeat between them.
void TestOpenDemoDlg::passwordsDifferFromOneRunOfTheProgramToTheNext()
{
    service->answerWith(500);
    QStringList passwords;
    for (int run = 0; run < 2; ++run) {
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QCoreApplication::applicationFilePath(), {QLatin1String(kRegisterOnce)});
        QVERIFY(program.waitForStarted());
        // The service keeps requests from both runs, so the count after run n is n + 1.
        QTRY_COMPARE_WITH_TIMEOUT(service->requests().size(), run + 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(program.state(), QProcess::NotRunning, 10000);
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        // The child reports any trouble through its exit code, which registerOnce sets.
        QCOMPARE(program.exitCode(), 0);
        const QJsonObject sent = QJsonDocument::fromJson(service->requests().last().body).object();
        passwords << sent.value("master_password").toString() << sent.value("investor_password").toString();
    }
    const QString drawn = passwords.join(QStringLiteral(", "));
    QCOMPARE(passwords.size(), 4);
    QVERIFY2(!passwords.contains(QString()), qPrintable(drawn));
    QVERIFY2(passwords.removeDuplicates() == 0, qPrintable(drawn));
}

void TestOpenDemoDlg::closingTheDialogWithARequestOutDropsTheRequest()
{
    auto *dlg = new OpenDemoDlg;
    Form form(*dlg);
    dlg->prepare(servers());
    form.fill();
    service->holdAnswers();
    QVERIFY(registerAndWait(*dlg, form));
    // The answer is still held, so the dialog's connection is open at the moment the dialog is
    // destroyed.
    QCOMPARE(service->heldCount(), 1);

    delete dlg;
    // The connection goes with the dialog; nothing is left to answer into.
    QTRY_COMPARE(service->heldCount(), 0);
}

void TestOpenDemoDlg::anAnswerTheTerminalCannotTakeFailsTheRegistration_data()
{
    // Rows come from the shared RefusedReply helper, each describing an answer the terminal gives
    // up on.
    TestSupport::RefusedReply::addRows();
}

void TestOpenDemoDlg::anAnswerTheTerminalCannotTakeFailsTheRegistration()
{
    // Sets up the service for the current row, with account 700006 in the answer; reason() is the
    // text the journal line must end with.
    const TestSupport::RefusedReply refused(*service, account(700006));
    // Given up once: Qt is left no error of its own to report twice.
    const TestSupport::WarningCollector qtWarnings({ QStringLiteral("this method must only be called once") });
    OpenDemoDlg dlg;
    Form form(dlg);
    dlg.prepare(servers());
    form.fill();
    dlg.show();
    // The dialog must be on screen before a real mouse click can reach its button.
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    TestSupport::LoggedLines journal(QStringLiteral("Network"));
    ModalBoxCloser closer;

    QTest::mouseClick(form.registerButton, Qt::LeftButton);
    // Given up before the dialog's own wait ends: no box, the failure shown
    // as for a service that cannot be reached.
    QTRY_VERIFY_WITH_TIMEOUT(form.showsFailure(), 10000);
    // Exactly one line in the Network journal, naming the full URL the dialog posted to and the
    // reason it gave up.
    QCOMPARE(journal.lines(), QStringList{ QStringLiteral("Demo account request from http://%1:9004/account/create "
                                                          "aborted: %2")
                                               .arg(kHost, refused.reason()) });
    QVERIFY(form.login->text().isEmpty());
    // Once the reply has been given up, the service must end up with no streaming or held
    // connection.
    QTRY_COMPARE(service->streamingCount() + service->heldCount(), 0);
    // Giving up in this way shows no message box; the failure appears only in the form.
    QCOMPARE(closer.count(), 0);
    QCOMPARE(qtWarnings.warnings(), QStringList());
}

// Chooses between the child registration and the normal test run.
int main(int argc, char *argv[])
{
    // Only the single register-once argument selects the child path; any other argument list goes
    // to the test runner.
    if (argc == 2 && qstrcmp(argv[1], kRegisterOnce) == 0)
        return registerOnce(argc, argv);
    QApplication app(argc, argv);
    // Fixes the DPI at 96, so widget metrics do not depend on the screen running the tests.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestOpenDemoDlg tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_opendemodlg.moc"
