#include "new_order.h"

#include "protocol.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

// What the market watch and the trade table prepare the order dialog with:
// the symbol, the mode and the ticket, and the account's names as the server
// sent them.
class tst_NewOrder : public QObject
{
    Q_OBJECT

private slots:
    void callersPrepareSymbolModeAndTicket()
    {
        New_Order dialog(nullptr);
        dialog.setSymbolList({ QStringLiteral("EURUSD"), QStringLiteral("GBPUSD") });
        auto *symbols = dialog.findChild<QComboBox *>();
        QSignalSpy changes(symbols, QOverload<int>::of(&QComboBox::currentIndexChanged));

        dialog.setCurrentSymbol(QStringLiteral("GBPUSD"));
        QCOMPARE(dialog.currentSymbol(), QStringLiteral("GBPUSD"));
        dialog.setCurrentSymbol(QStringLiteral("GBPUSD"));
        QCOMPARE(changes.count(), 1);
        dialog.setCurrentSymbol(QStringLiteral("NOTLISTED"));
        QCOMPARE(dialog.currentSymbol(), QStringLiteral("GBPUSD"));

        dialog.setMode(TradeAction::CloseBy, 4294967301LL);
        QCOMPARE(dialog.mode(), int(TradeAction::CloseBy));
        QCOMPARE(dialog.ticket(), 4294967301LL);
    }

    void accountNamesAreShownAsTheyCame()
    {
        New_Order dialog(nullptr);
        dialog.setAccountLabels(QStringLiteral("<b>Server</b>"), QStringLiteral("<img src=x>Trader"));
        auto *server = dialog.findChild<QLabel *>(QStringLiteral("serverNameLabel"));
        auto *client = dialog.findChild<QLabel *>(QStringLiteral("clientNameLabel"));
        QCOMPARE(server->text(), QStringLiteral("<b>Server</b>"));
        QCOMPARE(client->text(), QStringLiteral("<img src=x>Trader"));
        // Markup would be drawn, not shown: the literal text needs more room.
        QLabel plain(QStringLiteral("<b>Server</b>"));
        plain.setTextFormat(Qt::PlainText);
        QCOMPARE(server->sizeHint(), plain.sizeHint());
    }
};

QTEST_MAIN(tst_NewOrder)
#include "tst_new_order.moc"
