/*
 * Builds TickData and SymbolInfo from server objects through JsonRead, so a missing or mistyped
 * field reads as 0 or empty rather than failing, and compares symbol descriptions field by field.
 */
#include "marketdata.h"

#include "jsonread.h"
#include "protocol.h"

bool SymbolInfo::operator==(const SymbolInfo &other) const
{
    // Each field that symbolInfoFromJson fills is compared, so two descriptions read from equal
    // objects compare equal; c_size is compared exactly as a double.
    return symbol == other.symbol && path == other.path && digits == other.digits
        && desc == other.desc && c_size == other.c_size && min_vol == other.min_vol
        && max_vol == other.max_vol && step_vol == other.step_vol;
}

TickData tickFromJson(const QJsonObject &o)
{
    using namespace JsonRead;
    TickData t;
    t.symbol = string(o, QLatin1String("symbol"));
    t.timestamp = int64(o, QLatin1String("timestamp"));
    t.server_time = int64(o, QLatin1String("server_time"));
    t.tm_ms = int64(o, QLatin1String("tm_ms"));
    t.bid = real(o, QLatin1String("bid"));
    t.ask = real(o, QLatin1String("ask"));
    t.bid_high = real(o, QLatin1String("bid_high"));
    t.bid_low = real(o, QLatin1String("bid_low"));
    t.ask_high = real(o, QLatin1String("ask_high"));
    t.ask_low = real(o, QLatin1String("ask_low"));
    t.digits = int32(o, QLatin1String("digits"));
    // A volume that is missing, fractional or beyond 32 bits reads as 0 before the division, so it
    // stays 0 after it.
    t.volume = int32(o, QLatin1String("volume")) / kVolumeScale;
    t.min_vol = int32(o, QLatin1String("min_vol")) / kVolumeScale;
    t.max_vol = int32(o, QLatin1String("max_vol")) / kVolumeScale;
    t.step_vol = int32(o, QLatin1String("step_vol")) / kVolumeScale;
    return t;
}

SymbolInfo symbolInfoFromJson(const QJsonObject &o)
{
    using namespace JsonRead;
    SymbolInfo s;
    s.path = string(o, QLatin1String("path"));
    s.symbol = string(o, QLatin1String("symbol"));
    s.desc = string(o, QLatin1String("desc"));
    s.digits = int32(o, QLatin1String("digits"));
    s.c_size = real(o, QLatin1String("c_size"));
    // Unlike the tick's volumes, these limits are read as 64-bit, round fractions instead of
    // refusing them, and are not divided by kVolumeScale.
    s.min_vol = int64(o, QLatin1String("min_vol"));
    s.max_vol = int64(o, QLatin1String("max_vol"));
    s.step_vol = int64(o, QLatin1String("step_vol"));
    return s;
}
