#ifndef MARKETDATA_H
#define MARKETDATA_H

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

// One quote of one symbol. Volumes are in lots.
struct TickData
{
    QString symbol;
    qint64 timestamp = 0;   // UTC seconds
    qint64 server_time = 0; // UTC seconds
    double bid = 0;
    double ask = 0;
    double volume = 0;
    qint64 tm_ms = 0;       // milliseconds since the epoch
    qint32 digits = 0;
    double min_vol = 0;
    double max_vol = 0;
    double step_vol = 0;
    double bid_high = 0;
    double bid_low = 0;
    double ask_high = 0;
    double ask_low = 0;
};

// The specification of one tradable symbol. Unlike a tick, its volume limits
// stay in ten-thousandths of a lot.
struct SymbolInfo
{
    QString symbol;
    QString desc;
    qint32 digits = 0;
    qint64 min_vol = 100;
    qint64 max_vol = 100000;
    qint64 step_vol = 100;
    double c_size = 100000.0;
    QString path;
    bool visible = true;

    // `visible` is the user's choice, not the server's: a repeated symbol list
    // must compare equal to the stored one even when the user hid a symbol.
    bool operator==(const SymbolInfo &other) const;
    bool operator!=(const SymbolInfo &other) const { return !(*this == other); }
};

// Stateless readers of the server's tick and symbol objects.
TickData tickFromJson(const QJsonObject &object);
SymbolInfo symbolInfoFromJson(const QJsonObject &object);

Q_DECLARE_METATYPE(TickData)
Q_DECLARE_METATYPE(QList<TickData>)
Q_DECLARE_METATYPE(SymbolInfo)

#endif // MARKETDATA_H
