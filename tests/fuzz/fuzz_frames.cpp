// A sequence of server frames through the client's text-frame handler into
// the tick buffer, the symbol catalogue and the position store, wired as the
// main window wires them. Frames are separated by a newline; the window's
// own consumers get their target when their rewrite has landed.

#include "fuzzsupport.h"
#include "jsonread.h"
#include "logger.h"
#include "positiondatastore.h"
#include "pricedatabuffer.h"
#include "symboldatastorage.h"
#include "tradeclient.h"

#include <QJsonArray>

namespace {

struct Session
{
    Session()
    {
        client.setBuffer(&buffer);
        QObject::connect(&buffer, &PriceDataBuffer::tickUpdated, &symbols, &SymbolDataStorage::onUpdatedTicks);
        QObject::connect(&symbols, &SymbolDataStorage::tickChanged, &positions, &PositionDataStore::onPriceChanged);
        QObject::connect(&client, &TradeClient::symbolListReceived, &symbols,
                         &SymbolDataStorage::onSymbolListReceived);
        // As the window's position and order slots hand the lists over.
        QObject::connect(&client, &TradeClient::openPositionsReceived, [this](const QJsonObject &message) {
            if (JsonRead::int32(message, QLatin1String("is_last")) != 0)
                positions.onOpenPositionsReceived(JsonRead::array(message, QLatin1String("array")));
        });
        QObject::connect(&client, &TradeClient::pendingOrdersReceived, [this](const QJsonObject &message) {
            positions.onPendingOrdersReceived(JsonRead::array(message, QLatin1String("array")));
        });
        buffer.beginTimer();
    }

    PriceDataBuffer buffer;
    TradeClient client;
    SymbolDataStorage symbols;
    PositionDataStore positions;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::ensureApplication();
    FuzzSupport::silenceDiagnostics();
    Session session;
    const QByteArray input = FuzzSupport::bytes(data, size);
    int start = 0;
    while (start <= input.size()) {
        int end = input.indexOf('\n', start);
        if (end < 0)
            end = input.size();
        session.client.handleTextFrame(QString::fromUtf8(input.constData() + start, end - start));
        start = end + 1;
        // The window thread's flush, as if its timer had fired after every frame.
        QMetaObject::invokeMethod(&session.buffer, "onTimerTriggered", Qt::DirectConnection);
    }
    // The logger writes a line every few milliseconds; the fuzzer is faster.
    Logger::instance()->flush();
    return 0;
}
