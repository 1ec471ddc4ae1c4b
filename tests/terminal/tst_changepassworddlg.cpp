/*
 * A Qt Test suite that drives ChangePasswordDlg against a local HTTP service bound to a private
 * loopback address. Before each test, init resets the config root, starts a LocalHttpService on
 * the dialog's account service port, and creates a TradeClient that holds the account's URL, login
 * and password. The dialog reads these from the client. Tests fill the dialog's fields through
 * Form, click OK, and let ModalBoxCloser record each modal box so its title, text and icon can be
 * compared. The service records every request and can hold, refuse or answer it, which lets tests
 * control what the dialog sees and when. One test runs the whole terminal window against a
 * LocalTradeServer reached through a TcpRelay.
 */
#include "changepassworddlg.h"

#include "accountsfile.h"
#include "formtesthelpers.h"
#include "localhttpservice.h"
#include "localtradeserver.h"
#include "loggedlines.h"
#include "modalboxcloser.h"
#include "refusedreply.h"
#include "tcprelay.h"
#include "terminalfixture.h"
#include "testsupport.h"
#include "tradeclient.h"
#include "workspacefiles.h"

#include <QComboBox>
#include <QDir>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// The account service's port is fixed, so this test has a loopback address
// of its own.
const QHostAddress kServiceAddress(QStringLiteral("127.42.9.4"));
// Same address as the service, so the service host the dialog derives from this URL is the one
// LocalHttpService listens on; port 9001 matters only for being replaced by 9004.
const QString kTradeServerUrl = QStringLiteral("ws://127.42.9.4:9001");
// Appears verbatim as the "dealer" value in the expected request bodies.
const qint64 kLogin = Q_INT64_C(5000000001);
// The password the client holds; the dialog compares the typed current password to it
// case-sensitively, as the "OLD-PASS" row shows.
const QString kPassword = QStringLiteral("old-pass");

// Box titles and texts are compared with QCOMPARE, so each string must equal the dialog's wording
// exactly, character for character.
const QString kTitle = QStringLiteral("Change Password");
const QString kWrongPassword = QStringLiteral("Main password is not correct!");
const QString kNoMatch = QStringLiteral("New password does not match!");
const QString kEmpty = QStringLiteral("New password can not be empty!");
const QString kFailed = QStringLiteral("Error occured!");
const QString kChanged = QStringLiteral("Password changed successfully!");
const QString kTimedOut = QStringLiteral("Server is not unreachable");

// Looks widgets up by object name, so a renamed widget leaves its pointer null;
// formOffersBothPasswordKindsWithVisibleFields checks that all six are found.
struct Form
{
    explicit Form(ChangePasswordDlg &dialog)
        : type(dialog.findChild<QComboBox *>(QStringLiteral("cmbPasswordType")))
        , current(dialog.findChild<QLineEdit *>(QStringLiteral("txtMain")))
        , new1(dialog.findChild<QLineEdit *>(QStringLiteral("txtNew1")))
        , new2(dialog.findChild<QLineEdit *>(QStringLiteral("txtNew2")))
        , ok(dialog.findChild<QPushButton *>(QStringLiteral("btnOK")))
        , cancel(dialog.findChild<QPushButton *>(QStringLiteral("btnCancel")))
    {
    }
    // Sets only the three text fields; the password-type combo keeps whatever index it had, index
    // 0 unless a test changes it.
    void fill(const QString &currentPassword, const QString &newPassword, const QString &confirmed)
    {
        current->setText(currentPassword);
        new1->setText(newPassword);
        new2->setText(confirmed);
    }
    QComboBox *type;
    QLineEdit *current;
    QLineEdit *new1;
    QLineEdit *new2;
    QPushButton *ok;
    QPushButton *cancel;
};

} // namespace

class TestChangePasswordDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void formOffersBothPasswordKindsWithVisibleFields();
    void wrongEntriesAreReportedInOrderAndSendNothing_data();
    void wrongEntriesAreReportedInOrderAndSendNothing();
    void theServiceGetsExactlyTheChangeRequest_data();
    void theServiceGetsExactlyTheChangeRequest();
    void eachAnswerShowsItsBox_data();
    void eachAnswerShowsItsBox();
    void aRefusedConnectionShowsTheErrorBox();
    void noAnswerInTimeShowsTheTimeOutBoxOnceAndALateAnswerStillCounts();
    void anAnswerInTimeEndsTheWait();
    void theServiceHostIsTakenFromTheTradeServerUrl_data();
    void theServiceHostIsTakenFromTheTradeServerUrl();
    void aTradeServerUrlWithoutAUsableHostSendsNothing();
    void cancelHidesAndResetEmptiesTheFields();
    void aChangeSavesNoPasswordWhereNoneWasSaved();
    void anAnswerTheTerminalCannotTakeIsAnError_data();
    void anAnswerTheTerminalCannotTakeIsAnError();

private:
    // Replaces any existing client, so a test may call it again after init to use another URL or
    // stored password.
    void connectClient(const QString &url, const QString &password = kPassword);

    // The dialogs take this raw pointer; they are locals of each test and are gone before cleanup
    // resets the client.
    std::unique_ptr<TradeClient> client;
    // Reset inside aRefusedConnectionShowsTheErrorBox so nothing listens on the service port.
    std::unique_ptr<LocalHttpService> service;
};

void TestChangePasswordDlg::initTestCase()
{
    // The window asks this host for its broker list, where none answers.
    qputenv("QUOLBIN_BROKER_HOST", kServiceAddress.toString().toLatin1());
}

void TestChangePasswordDlg::init()
{
    TestSupport::resetConfigRoot();
    service = std::make_unique<LocalHttpService>();
    // Fails the test early if the address and port cannot be bound.
    QVERIFY(service->listen(kServiceAddress, ChangePasswordDlg::kAccountServicePort));
    connectClient(kTradeServerUrl);
}

void TestChangePasswordDlg::cleanup()
{
    // The client goes before the service it never talks to directly; both are rebuilt by the next
    // init.
    client.reset();
    service.reset();
}

void TestChangePasswordDlg::connectClient(const QString &url, const QString &password)
{
    // Nothing listens on the trade port: the client only holds the account's
    // settings, as it does after a login.
    TradeClient::Timings timings;
    // A minute between reconnect attempts keeps the client from retrying the unanswered trade port
    // during a test.
    timings.reconnectDelayMs = 60000;
    client = std::make_unique<TradeClient>(timings);
    client->connectToServer(url, kLogin, password, QStringLiteral("Test Server"));
}

void TestChangePasswordDlg::formOffersBothPasswordKindsWithVisibleFields()
{
    ChangePasswordDlg dialog(client.get());
    Form form(dialog);
    QVERIFY(form.type && form.current && form.new1 && form.new2 && form.ok && form.cancel);

    QCOMPARE(dialog.objectName(), QStringLiteral("ChangePasswordDlg"));
    QCOMPARE(dialog.windowTitle(), kTitle);
    // Minimum equal to maximum means the dialog cannot be resized.
    QCOMPARE(dialog.minimumSize(), QSize(356, 200));
    QCOMPARE(dialog.maximumSize(), QSize(356, 200));
    QCOMPARE(form.type->count(), 2);
    QCOMPARE(form.type->itemText(0), QStringLiteral("Main Password"));
    QCOMPARE(form.type->itemText(1), QStringLiteral("Read-Only Password"));
    QCOMPARE(form.type->currentIndex(), 0);
    // Normal echo mode: typed passwords are shown in plain text, not masked.
    for (const QLineEdit *field : {form.current, form.new1, form.new2})
        QCOMPARE(field->echoMode(), QLineEdit::Normal);
    // The labels carry generic object names, so they are found by those names rather than through
    // Form.
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label"))->text(), QStringLiteral("Main Password:"));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label_2"))->text(), QStringLiteral("New Password:"));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label_3"))->text(), QStringLiteral("Confirm Password:"));
    QCOMPARE(form.ok->text(), QStringLiteral("OK"));
    QCOMPARE(form.cancel->text(), QStringLiteral("Cancel"));
}

void TestChangePasswordDlg::wrongEntriesAreReportedInOrderAndSendNothing_data()
{
    // The rows fix the order of checks: current password first, then whether the two new ones
    // match, then whether the new one is empty.
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("confirmed");
    QTest::addColumn<QString>("message");

    QTest::newRow("wrong current password comes before unequal new ones")
        << "wrong" << "new-a" << "new-b" << kWrongPassword;
    QTest::newRow("current password in other capitals") << "OLD-PASS" << "n" << "n" << kWrongPassword;
    QTest::newRow("empty current password") << "" << "n" << "n" << kWrongPassword;
    QTest::newRow("new passwords differ") << kPassword << "new-a" << "new-b" << kNoMatch;
    QTest::newRow("confirmation empty") << kPassword << "new-a" << "" << kNoMatch;
    // "" equals "", so the match check passes and only the emptiness check rejects it, giving
    // kEmpty and not kNoMatch.
    QTest::newRow("both new fields empty: they match, then are empty") << kPassword << "" << "" << kEmpty;
}

void TestChangePasswordDlg::wrongEntriesAreReportedInOrderAndSendNothing()
{
    QFETCH(QString, current);
    QFETCH(QString, newPassword);
    QFETCH(QString, confirmed);
    QFETCH(QString, message);

    ChangePasswordDlg dialog(client.get());
    Form form(dialog);
    form.fill(current, newPassword, confirmed);

    ModalBoxCloser closer;
    // Validation runs inside the click, so the box is already counted when click() returns, with
    // no waiting needed.
    form.ok->click();
    QCOMPARE(closer.count(), 1);
    QCOMPARE(closer.title(), kTitle);
    QCOMPARE(closer.text(), message);
    QCOMPARE(closer.icon(), QMessageBox::Critical);
    // No QNetworkAccessManager child exists, which shows no request was started after a failed
    // check.
    QVERIFY(dialog.findChildren<QNetworkAccessManager *>().isEmpty());
    QVERIFY(!dialog.isWaitingForAnswer());
}

void TestChangePasswordDlg::theServiceGetsExactlyTheChangeRequest_data()
{
    QTest::addColumn<int>("typeIndex");
    QTest::addColumn<QString>("clientPassword");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QByteArray>("body");

    // Bodies match QJsonDocument's indented output with keys in sorted order, which is why
    // investor_password comes before manager_login in the second row.
    QTest::newRow("main password") << 0 << kPassword << kPassword
                                   << QByteArray("{\n"
                                                 "    \"dealer\": 5000000001,\n"
                                                 "    \"manager_login\": 1000,\n"
                                                 "    \"master_password\": \"n3w;pass\"\n"
                                                 "}\n");
    QTest::newRow("read-only password") << 1 << kPassword << kPassword
                                        << QByteArray("{\n"
                                                      "    \"dealer\": 5000000001,\n"
                                                      "    \"investor_password\": \"n3w;pass\",\n"
                                                      "    \"manager_login\": 1000\n"
                                                      "}\n");
    // An empty stored password and an empty entry compare equal, so the request is still sent.
    QTest::newRow("no stored password and none entered") << 0 << QString() << QString()
                                                          << QByteArray("{\n"
                                                                        "    \"dealer\": 5000000001,\n"
                                                                        "    \"manager_login\": 1000,\n"
                                                                        "    \"master_password\": \"n3w;pass\"\n"
                                                                        "}\n");
}

void TestChangePasswordDlg::theServiceGetsExactlyTheChangeRequest()
{
    QFETCH(int, typeIndex);
    QFETCH(QString, clientPassword);
    QFETCH(QString, current);
    QFETCH(QByteArray, body);

    // Replaces the client made by init with one holding this row's stored password.
    connectClient(kTradeServerUrl, clientPassword);
    ChangePasswordDlg dialog(client.get());
    Form form(dialog);
    form.type->setCurrentIndex(typeIndex);
    form.fill(current, QStringLiteral("n3w;pass"), QStringLiteral("n3w;pass"));

    ModalBoxCloser closer;
    form.ok->click();
    QVERIFY(closer.waitForBoxes(1));
    QCOMPARE(closer.text(), kChanged);

    // Exactly one request: the dialog neither retries nor sends a second call for one click.
    QCOMPARE(service->requests().size(), 1);
    const LocalHttpService::Request request = service->requests().first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, QByteArray("/account/update"));
    // The Host header carries the derived host with port 9004, not the trade port 9001.
    QCOMPARE(request.header("Host"), QByteArray("127.42.9.4:9004"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(request.body, body);
}

void TestChangePasswordDlg::eachAnswerShowsItsBox_data()
{
    QTest::addColumn<int>("status"); // 0: the connection closes without an answer
    QTest::addColumn<QString>("message");
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::addColumn<bool>("changed");

    // Only the 2xx rows count as a change; a redirect is reported like any other failure.
    QTest::newRow("200 with a body") << 200 << kChanged << QMessageBox::Information << true;
    QTest::newRow("204 without a body") << 204 << kChanged << QMessageBox::Information << true;
    QTest::newRow("redirect is not a change") << 302 << kFailed << QMessageBox::Critical << false;
    QTest::newRow("refused by the service") << 403 << kFailed << QMessageBox::Critical << false;
    QTest::newRow("service fault") << 500 << kFailed << QMessageBox::Critical << false;
    QTest::newRow("connection closed without an answer") << 0 << kFailed << QMessageBox::Critical << false;
}

void TestChangePasswordDlg::eachAnswerShowsItsBox()
{
    QFETCH(int, status);
    QFETCH(QString, message);
    QFETCH(QMessageBox::Icon, icon);
    QFETCH(bool, changed);

    if (status == 0)
        service->closeWithoutAnswer();
    else
        service->answerWith(status, status == 204 ? QByteArray() : QByteArray("{\"result\": \"ok\"}"));

    ChangePasswordDlg dialog(client.get());
    Form form(dialog);
    form.fill(kPassword, QStringLiteral("n3w"), QStringLiteral("n3w"));
    ModalBoxCloser closer;
    form.ok->click();
    QVERIFY(closer.waitForBoxes(1));

    QCOMPARE(closer.title(), kTitle);
    QCOMPARE(closer.text(), message);
    QCOMPARE(closer.icon(), icon);
    QVERIFY(!service->requests().isEmpty());
    // Only a changed password empties the current-password field.
    QCOMPARE(form.current->text(), changed ? QString() : kPassword);
    QCOMPARE(form.new1->text(), QStringLiteral("n3w"));
    QCOMPARE(form.new2->text(), QStringLiteral("n3w"));
    QVERIFY(!dialog.isWaitingForAnswer());
    // Neither the client's password nor anything else of the account changes here.
    QCOMPARE(client->password(), kPassword);
    // One box per answer: a failed request does not also raise a time-out or second error box.
    QCOMPARE(closer.count(), 1);
}

void TestChangePasswordDlg::aRefusedConnectionShowsTheErrorBox()
{
    service.reset(); // nothing listens on the service port

    ChangePasswordDlg dialog(client.get());
    Form form(dialog);
    form.fill(kPassword, QStringLiteral("n3w"), QStringLiteral("n3w"));
    ModalBoxCloser closer;
    form.ok->click();
    QVERIFY(closer.waitForBoxes(1));
    QCOMPARE(closer.text(), kFailed);
    QCOMPARE(closer.icon(), QMessageBox::Critical);
    // A failed change leaves the typed current password in place.
    QCOMPARE(form.current->text(), kPassword);
}

void TestChangePasswordDlg::noAnswerInTimeShowsTheTimeOutBoxOnceAndALateAnswerStillCounts()
{
    // The service keeps requests unanswered until answerHeld is called.
    service->holdAnswers();
    ChangePasswordDlg dialog(client.get());
    // A 50 ms bound makes the time-out fire long before the held answer is released.
    dialog.setRequestTimeout(50);
    Form form(dialog);
    form.fill(kPassword, QStringLiteral("n3w"), QStringLiteral("n3w"));

    ModalBoxCloser closer;
    // While the time-out box is up the request is still out.
    bool stillWaiting = true;
    // Runs while each box is open; for the time-out box it waits until the service holds the
    // request, proving the request was not aborted when the time-out fired.
    closer.setWhileOpen([&](QWidget *, const ModalBoxCloser::Box &box) {
        if (box.text == kTimedOut)
            stillWaiting = QTest::qWaitFor([&] { return service->heldCount() == 1; });
    });
    form.ok->click();
    QVERIFY(closer.waitForBoxes(1));
    QCOMPARE(closer.text(), kTimedOut);
    QCOMPARE(closer.icon(), QMessageBox::Critical);
    QVERIFY(stillWaiting);
    // After the time-out the dialog no longer counts itself as waiting, so no further time-out box
    // can follow.
    QVERIFY(!dialog.isWaitingForAnswer());

    // Releasing the held request now still produces the success box as a second box.
    service->answerHeld(200);
    QVERIFY(closer.waitForBoxes(2));
    QCOMPARE(closer.boxes().at(1).text, kChanged);
    QCOMPARE(closer.count(), 2);
    // The late answer belongs to the one original request; nothing was resent on time-out.
    QCOMPARE(service->requests().size(), 1);
}

void TestChangePasswordDlg::anAnswerInTimeEndsTheWait()
{
    service->holdAnswers();
    ChangePasswordDlg dialog(client.get());
    Form form(dialog);
    form.fill(kPassword, QStringLiteral("n3w"), QStringLiteral("n3w"));
    ModalBoxCloser closer;
    form.ok->click();
    // The dialog counts itself as waiting right after the click, before the service has even
    // received the request.
    QVERIFY(dialog.isWaitingForAnswer());
    QTRY_COMPARE(service->heldCount(), 1);

    service->answerHeld(200);
    QVERIFY(closer.waitForBoxes(1));
    QCOMPARE(closer.text(), kChanged);
    QVERIFY(!dialog.isWaitingForAnswer()); // so no time-out box can follow
}

void TestChangePasswordDlg::theServiceHostIsTakenFromTheTradeServerUrl_data()
{
    QTest::addColumn<QString>("tradeServerUrl");
    // Accepted rows keep the host, switch the scheme to http, force port 9004 and add
    // /account/update; every other row must yield a URL whose string form is empty.
    QTest::addColumn<QString>("serviceUrl"); // empty: nothing may be sent

    const QString update = QStringLiteral("/account/update");
    QTest::newRow("address and port") << "ws://127.42.9.4:9001" << "http://127.42.9.4:9004" + update;
    QTest::newRow("another port still leads to 9004") << "ws://trade.example:443" << "http://trade.example:9004" + update;
    QTest::newRow("no port") << "ws://trade.example" << "http://trade.example:9004" + update;
    QTest::newRow("IPv6 address") << "ws://[::1]:9001" << "http://[::1]:9004" + update;
    QTest::newRow("scheme written twice") << "ws://ws://127.42.9.4:9001" << "";
    QTest::newRow("no scheme") << "127.42.9.4:9001" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("no host") << "ws://:9001" << "";
    QTest::newRow("user part before the host") << "ws://someone@evil.example:9001" << "";
    QTest::newRow("a path after the port") << "ws://127.42.9.4:9001/x" << "";
    QTest::newRow("other scheme") << "http://127.42.9.4:9001" << "";
}

void TestChangePasswordDlg::theServiceHostIsTakenFromTheTradeServerUrl()
{
    QFETCH(QString, tradeServerUrl);
    QFETCH(QString, serviceUrl);
    // accountServiceUrl is static, so host derivation is checked here without a dialog or network.
    QCOMPARE(ChangePasswordDlg::accountServiceUrl(QUrl(tradeServerUrl, QUrl::TolerantMode)).toString(),
             serviceUrl);
}

void TestChangePasswordDlg::aTradeServerUrlWithoutAUsableHostSendsNothing()
{
    // The service's own host, but with a path no trade server URL carries.
    connectClient(QStringLiteral("ws://127.42.9.4:9001/x"));
    ChangePasswordDlg dialog(client.get());
    Form form(dialog);
    form.fill(kPassword, QStringLiteral("n3w"), QStringLiteral("n3w"));

    ModalBoxCloser closer;
    // QtTest fails the test if this exact warning is not emitted, so the wording and the quoted
    // URL must match the dialog's output.
    QTest::ignoreMessage(QtWarningMsg,
                         "Change password: trade server URL \"ws://127.42.9.4:9001/x\" names no usable host");
    form.ok->click();
    // The error box comes synchronously in the click, like the validation failures, because no
    // request is attempted.
    QCOMPARE(closer.count(), 1);
    QCOMPARE(closer.text(), kFailed);
    QVERIFY(dialog.findChildren<QNetworkAccessManager *>().isEmpty());
    QVERIFY(service->requests().isEmpty());
}

void TestChangePasswordDlg::cancelHidesAndResetEmptiesTheFields()
{
    ChangePasswordDlg dialog(client.get());
    Form form(dialog);
    dialog.show();
    form.fill(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"));

    // Cancel only hides the dialog; the typed text survives until reset is called.
    form.cancel->click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(form.new2->text(), QStringLiteral("c"));

    dialog.reset();
    QCOMPARE(form.current->text(), QString());
    QCOMPARE(form.new1->text(), QString());
    QCOMPARE(form.new2->text(), QString());
}

void TestChangePasswordDlg::aChangeSavesNoPasswordWhereNoneWasSaved()
{
    // The trade server is reached on the account service's host, as a broker
    // runs both.
    LocalTradeServer tradeServer;
    QVERIFY(tradeServer.listen());
    TcpRelay relay(tradeServer.port());
    QVERIFY(relay.listen(kServiceAddress));
    const QString url = QStringLiteral("ws://%1:%2").arg(kServiceAddress.toString()).arg(relay.port());
    const QString server = QStringLiteral("Test Server");
    // A saved login whose password the trader chose not to keep.
    const QString folder = accountFolderPath(server, kLogin);
    QVERIFY(QDir().mkpath(folder));
    // The login file is written with an empty password before the terminal starts, so any password
    // found in it later would have been added by the change.
    QVERIFY(writeLoginFile(folder, kLogin, QString(), url));
    const std::optional<LoginFileLine> before = readLoginFile(folder);
    QVERIFY(before && before->password.isEmpty());

    TestSupport::TerminalFixture terminal;
    Client_Terminal *window = terminal.window.get();
    // The session logs in with kPassword even though the file stores none, matching what the
    // dialog checks the current password against.
    QVERIFY(terminal.client->connectToServer(url, kLogin, kPassword, server));
    QTRY_COMPARE(window->loggedInAccount(), kLogin);
    QVERIFY(terminal.showWindow());

    // The dialog is opened through the toolbar action and then found as a child of the window.
    QVERIFY(FormTestHelpers::clickToolBarButton(window, QStringLiteral("actionChangePassword")));
    auto *dialog = window->findChild<ChangePasswordDlg *>();
    QTRY_VERIFY(dialog && dialog->isVisible());
    Form form(*dialog);
    form.fill(kPassword, QStringLiteral("n3w"), QStringLiteral("n3w"));
    ModalBoxCloser closer;
    QTest::mouseClick(form.ok, Qt::LeftButton);
    QVERIFY(closer.waitForBoxes(1));
    QCOMPARE(closer.text(), kChanged);
    // The session takes the new password by logging in with it.
    QTRY_COMPARE(tradeServer.loginRequests().size(), 2);
    QCOMPARE(tradeServer.loginRequests().last().value("password").toString(), QStringLiteral("n3w"));
    QTRY_COMPARE(window->loggedInAccount(), kLogin);

    // After the change and the re-login, the login file still has no password and keeps the same
    // URL.
    const std::optional<LoginFileLine> after = readLoginFile(folder);
    QVERIFY(after);
    QCOMPARE(after->password, QString());
    QCOMPARE(after->url, url);
    // The accounts file is serialised compactly and searched as text, so neither the old nor the
    // new password may appear anywhere in it.
    const QString accounts = QString::fromUtf8(QJsonDocument(readAccountsFile()).toJson(QJsonDocument::Compact));
    QVERIFY2(!accounts.contains(QLatin1String("n3w")) && !accounts.contains(kPassword), qPrintable(accounts));
    // Closing the window may save settings again, so the login file is read once more afterwards.
    window->close();
    QCOMPARE(readLoginFile(folder)->password, QString());
}

void TestChangePasswordDlg::anAnswerTheTerminalCannotTakeIsAnError_data()
{
    // RefusedReply supplies the rows, one for each kind of answer the service sends that the
    // terminal must refuse.
    TestSupport::RefusedReply::addRows();
}

void TestChangePasswordDlg::anAnswerTheTerminalCannotTakeIsAnError()
{
    // Sets the service up to send this row's refused answer; its reason() is the text expected in
    // the journal line.
    const TestSupport::RefusedReply refused(*service, "{\"result\": \"ok\"}");
    // Given up once: Qt is left no error of its own to report twice.
    const TestSupport::WarningCollector qtWarnings({ QStringLiteral("this method must only be called once") });
    ChangePasswordDlg dialog(client.get());
    dialog.setRequestTimeout(60000); // the bound comes first
    Form form(dialog);
    dialog.show();
    // The window must be exposed before a real mouse click can reach the OK button.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    form.fill(kPassword, QStringLiteral("n3w"), QStringLiteral("n3w"));
    // Collects what the dialog logs under the "Network" category, to check the abort message
    // below.
    TestSupport::LoggedLines journal(QStringLiteral("Network"));
    ModalBoxCloser closer;

    QTest::mouseClick(form.ok, Qt::LeftButton);
    // As for a service that cannot be reached.
    QVERIFY(closer.waitForBoxes(1, 10000));
    QCOMPARE(closer.text(), kFailed);
    QCOMPARE(closer.icon(), QMessageBox::Critical);
    QCOMPARE(form.current->text(), kPassword);
    QVERIFY(!dialog.isWaitingForAnswer());
    // Exactly one journal line, naming the derived service URL and the refusal reason.
    QCOMPARE(journal.lines(),
             QStringList{ QStringLiteral("Password change request from http://%1:9004/account/update aborted: %2")
                              .arg(kServiceAddress.toString(), refused.reason()) });
    // The dialog must drop the connection: the service ends with nothing still streaming and
    // nothing held.
    QTRY_COMPARE(service->streamingCount() + service->heldCount(), 0);
    QCOMPARE(closer.count(), 1);
    // The collector listens only for the "called once" warning, and that warning must never have
    // appeared.
    QCOMPARE(qtWarnings.warnings(), QStringList());
}

// QTEST_MAIN supplies main() with a Qt application object; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestChangePasswordDlg)
#include "tst_changepassworddlg.moc"
