#include "tickreader.h"

#include "jsonread.h"
#include "protocol.h"

#include <simdjson.h>

#include <cmath>
#include <cstring>
#include <string_view>

namespace od = simdjson::ondemand;

namespace {

// The most significant digits a number may have to be read here.
constexpr int kMaxExactDigits = 19;

enum class Key {
    Other,
    ResCode,
    Symbol,
    Timestamp,
    ServerTime,
    TmMs,
    Bid,
    Ask,
    BidHigh,
    BidLow,
    AskHigh,
    AskLow,
    Digits,
    Volume,
    MinVol,
    MaxVol,
    StepVol,
};

Key keyOf(std::string_view k)
{
    struct Entry
    {
        std::string_view name;
        Key key;
    };
    static constexpr Entry kKeys[] = {
        {"res_code", Key::ResCode},   {"symbol", Key::Symbol},     {"timestamp", Key::Timestamp},
        {"server_time", Key::ServerTime}, {"tm_ms", Key::TmMs},    {"bid", Key::Bid},
        {"ask", Key::Ask},            {"bid_high", Key::BidHigh},  {"bid_low", Key::BidLow},
        {"ask_high", Key::AskHigh},   {"ask_low", Key::AskLow},    {"digits", Key::Digits},
        {"volume", Key::Volume},      {"min_vol", Key::MinVol},    {"max_vol", Key::MaxVol},
        {"step_vol", Key::StepVol},
    };
    for (const Entry &e : kKeys) {
        if (e.name == k)
            return e.key;
    }
    return Key::Other;
}

// One scalar as Qt would hold it: the type, and the value for the rules.
struct Scalar
{
    enum Type { Null, Bool, Number, String } type = Null;
    bool boolean = false;
    double number = 0;
    std::string_view text; // unescaped UTF-8, valid until the next value
};

// Whether Qt reads the number token as simdjson did. Qt refuses a number that
// underflows to zero ("1e-400"), which simdjson reads as 0, and holds every
// zero as +0, "-0.0" included. simdjson 3.0 misreads some mantissas of more
// than 19 digits; prices never have that many, so such numbers are Qt's.
bool matchQtNumber(std::string_view token, double &number)
{
    // Too short to hold too many digits: the common case, no scan.
    if (number != 0.0 && token.size() <= std::size_t(kMaxExactDigits))
        return true;
    int digits = 0;
    bool nonZero = false;
    for (char c : token) {
        if (c < '0' || c > '9') {
            if (c == '-' || c == '.')
                continue;
            break; // the exponent, or the spaces after the token
        }
        ++digits;
        nonZero = nonZero || c != '0';
    }
    if (digits > kMaxExactDigits)
        return false;
    if (number == 0.0) {
        if (nonZero)
            return false;
        number = 0.0;
    }
    return true;
}

// Reads and validates one value; false for anything the Qt path must judge:
// arrays and objects (whose contents would otherwise go unchecked), numbers
// simdjson and Qt do not read alike, any error.
bool readScalar(od::value &value, Scalar &out)
{
    od::json_type type;
    if (value.type().get(type))
        return false;
    switch (type) {
    case od::json_type::number: {
        double d;
        if (value.get_double().get(d) || !std::isfinite(d))
            return false;
        if (!matchQtNumber(value.raw_json_token(), d))
            return false;
        out.type = Scalar::Number;
        out.number = d;
        return true;
    }
    case od::json_type::string:
        out.type = Scalar::String;
        return !value.get_string().get(out.text);
    case od::json_type::boolean:
        out.type = Scalar::Bool;
        return !value.get_bool().get(out.boolean);
    case od::json_type::null: {
        bool isNull = false;
        out.type = Scalar::Null;
        return !value.is_null().get(isNull) && isNull;
    }
    default:
        return false;
    }
}

QString textOf(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// The rules of JsonRead, over a scalar.
qint64 int64Of(const Scalar &s)
{
    switch (s.type) {
    case Scalar::Number:
        return JsonRead::int64FromNumber(s.number);
    case Scalar::String:
        return JsonRead::int64FromText(textOf(s.text));
    case Scalar::Bool:
        return s.boolean ? 1 : 0;
    default:
        return 0;
    }
}

qint32 int32Of(const Scalar &s)
{
    return s.type == Scalar::Number ? JsonRead::int32FromNumber(s.number) : 0;
}

double realOf(const Scalar &s)
{
    return s.type == Scalar::Number ? s.number : 0.0;
}

} // namespace

struct TickReader::Parser
{
    od::parser parser{kMaxTickFrameBytes};
    // The frame's UTF-8 bytes with the padding simdjson reads past the end.
    char buffer[kMaxTickFrameBytes + simdjson::SIMDJSON_PADDING];
};

TickReader::TickReader()
    : m_parser(std::make_unique<Parser>())
{
}

TickReader::~TickReader() = default;

TickReader::Result TickReader::read(const QString &frame, TickData &tick)
{
    const int size = frame.size();
    if (size > int(kMaxTickFrameBytes))
        return Result::NotRead;
    // Tick frames are ASCII: narrow them in place; anything else takes Qt's
    // encoder, the same one the Qt path uses.
    const QChar *in = frame.constData();
    char *out = m_parser->buffer;
    for (int i = 0; i < size; ++i) {
        const ushort c = in[i].unicode();
        if (c >= 0x80) {
            const QByteArray utf8 = frame.toUtf8();
            if (utf8.size() > int(kMaxTickFrameBytes))
                return Result::NotRead;
            return read(utf8.constData(), std::size_t(utf8.size()), tick);
        }
        out[i] = char(c);
    }
    return read(m_parser->buffer, std::size_t(size), tick);
}

TickReader::Result TickReader::read(const char *utf8, std::size_t size, TickData &tick)
{
    if (size > kMaxTickFrameBytes)
        return Result::NotRead;
    char *buffer = m_parser->buffer;
    if (utf8 != buffer)
        std::memcpy(buffer, utf8, size);
    std::memset(buffer + size, 0, simdjson::SIMDJSON_PADDING);

    od::document document;
    od::object object;
    if (m_parser->parser.iterate(buffer, size, size + simdjson::SIMDJSON_PADDING).get(document)
        || document.get_object().get(object))
        return Result::NotRead;

    // Which value of a key given twice Qt keeps depends on its sort of the
    // object's members (the last in a small object, either in a large one):
    // such a frame is left to Qt. Repeated keys this reader ignores do not matter.
    quint32 seen = 0;
    TickData t;
    qint32 resCode = 0;
    bool bidIsNumber = false;
    bool askIsNumber = false;
    for (auto member : object) {
        od::field field;
        std::string_view key;
        if (std::move(member).get(field) || field.unescaped_key().get(key))
            return Result::NotRead;
        // Qt's comparison of keys stops at a NUL: its reading of such an
        // object is its own (the client then refuses the frame altogether).
        if (key.find('\0') != std::string_view::npos)
            return Result::NotRead;
        const Key which = keyOf(key);
        const quint32 bit = 1u << int(which);
        if (which != Key::Other && (seen & bit))
            return Result::NotRead;
        seen |= bit;
        Scalar s;
        if (!readScalar(field.value(), s))
            return Result::NotRead;
        switch (which) {
        case Key::ResCode:
            resCode = int32Of(s);
            break;
        case Key::Symbol:
            t.symbol = s.type == Scalar::String ? textOf(s.text) : QString();
            break;
        case Key::Timestamp:
            t.timestamp = int64Of(s);
            break;
        case Key::ServerTime:
            t.server_time = int64Of(s);
            break;
        case Key::TmMs:
            t.tm_ms = int64Of(s);
            break;
        case Key::Bid:
            t.bid = realOf(s);
            bidIsNumber = s.type == Scalar::Number;
            break;
        case Key::Ask:
            t.ask = realOf(s);
            askIsNumber = s.type == Scalar::Number;
            break;
        case Key::BidHigh:
            t.bid_high = realOf(s);
            break;
        case Key::BidLow:
            t.bid_low = realOf(s);
            break;
        case Key::AskHigh:
            t.ask_high = realOf(s);
            break;
        case Key::AskLow:
            t.ask_low = realOf(s);
            break;
        case Key::Digits:
            t.digits = int32Of(s);
            break;
        case Key::Volume:
            t.volume = int32Of(s) / kVolumeScale;
            break;
        case Key::MinVol:
            t.min_vol = int32Of(s) / kVolumeScale;
            break;
        case Key::MaxVol:
            t.max_vol = int32Of(s) / kVolumeScale;
            break;
        case Key::StepVol:
            t.step_vol = int32Of(s) / kVolumeScale;
            break;
        case Key::Other:
            break;
        }
    }
    // Qt refuses anything after the document; here it is a location in bounds.
    const char *after = nullptr;
    if (document.current_location().get(after) != simdjson::OUT_OF_BOUNDS)
        return Result::NotRead;
    if (resCode != ResponseCode::Tick)
        return Result::NotRead;
    // A quote without both prices would show and price positions at 0.
    if (!bidIsNumber || !askIsNumber)
        return Result::Dropped;
    tick = std::move(t);
    return Result::Tick;
}
