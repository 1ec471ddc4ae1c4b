#include "terminalfixture.h"

#include "logindialog.h"
#include "sound.h"
#include "startup.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

namespace TestSupport {

namespace {
constexpr int kTestReconnectDelayMs = 100;
// The reference broker builds a chart's history on its one thread: four
// charts' worth kept it from reading and writing anything for over 4.5 s on a
// loaded machine in the sanitizer build, so the real deadline (a ping after
// 3 s of silence, 1.5 s for its pong) dropped a live line, and every re-login
// asked for the history again. The heartbeat has tests of its own; here it
// waits longer than any test does.
constexpr int kPatientPongTimeoutMs = 120000;
} // namespace

qreal prepareApplicationInPlace()
{
    const QString ownFolder = QDir::currentPath();
    const qreal scale = prepareApplication();
    QDir::setCurrent(ownFolder);
    return scale;
}

Sound *soundOf(QWidget *window, const QString &resource)
{
    for (Sound *sound : window->findChildren<Sound *>()) {
        if (sound->fileName() == resource)
            return sound;
    }
    return nullptr;
}

int playsOf(QWidget *window, const QString &resource)
{
    const Sound *sound = soundOf(window, resource);
    return sound ? sound->playCount() : -1;
}

TerminalFixture::TerminalFixture()
    : TerminalFixture(clientTimings())
{
}

TerminalFixture::TerminalFixture(const TradeClient::Timings &timings)
{
    client = std::make_unique<TradeClient>(timings);
    window = std::make_unique<Client_Terminal>(client.get());
}

TradeClient::Timings TerminalFixture::clientTimings()
{
    TradeClient::Timings fast;
    fast.reconnectDelayMs = kTestReconnectDelayMs;
    fast.pongTimeoutMs = kPatientPongTimeoutMs;
    return fast;
}

LoginDialog *TerminalFixture::dialog() const
{
    return window->findChild<LoginDialog *>();
}

QNetworkAccessManager *TerminalFixture::brokerListManager() const
{
    return window->findChild<QNetworkAccessManager *>(QString(), Qt::FindDirectChildrenOnly);
}

bool TerminalFixture::showWindow()
{
    window->resize(1600, 1000);
    window->show();
    auto *tree = window->findChild<QTreeWidget *>(QStringLiteral("accountTreeWidget"));
    auto *pages = window->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    for (int i = 0; tree && pages && i < pages->count(); ++i) {
        if (pages->widget(i)->isAncestorOf(tree))
            pages->setCurrentIndex(i);
    }
    return QTest::qWaitForWindowExposed(window.get()) && tree && tree->isVisible();
}

void TerminalFixture::loginThroughDialog(qint64 login, const QString &password, const QString &server,
                                         bool savePassword)
{
    LoginDialog *d = dialog();
    d->setLogin(login);
    d->setPassword(password);
    d->selectServer(server);
    d->findChild<QCheckBox *>(QStringLiteral("saveCheckBox"))->setChecked(savePassword);
    d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
}

} // namespace TestSupport
