// The JSON reading rules over any JSON a server could send: every rule on
// every value, the records built from every object, and the rules' promises
// (a 32-bit read is a whole number in range, a number rule never reads text).

#include "fuzzsupport.h"
#include "jsonduplicates.h"
#include "jsonread.h"
#include "marketdata.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

constexpr int kMaxDepth = 64;

void checkValue(const QJsonValue &value)
{
    const qint64 i64 = JsonRead::int64(value);
    const qint32 i32 = JsonRead::int32(value);
    const double real = JsonRead::real(value);
    const QString text = JsonRead::string(value);
    const bool flag = JsonRead::boolean(value);

    if (value.type() != QJsonValue::Double && (i32 != 0 || real != 0.0))
        FuzzSupport::fail("a number rule read something that is not a number");
    if (value.type() == QJsonValue::Double) {
        const double d = value.toDouble();
        if (i32 != 0 && double(i32) != d)
            FuzzSupport::fail("the 32-bit rule changed a number it accepted");
        if (i64 != JsonRead::int64FromNumber(d) || i32 != JsonRead::int32FromNumber(d))
            FuzzSupport::fail("a rule over a QJsonValue differs from the rule over its number");
        if (std::isfinite(d) && std::fabs(d) < 9.0e18 && i64 != qint64(std::round(d)))
            FuzzSupport::fail("the 64-bit rule did not round to the nearest whole number");
    }
    if (value.type() == QJsonValue::String && i64 != JsonRead::int64FromText(value.toString()))
        FuzzSupport::fail("the 64-bit rule read a string otherwise than int64FromText");
    if (value.type() != QJsonValue::String && !text.isNull())
        FuzzSupport::fail("the string rule read something that is not a string");
    if (flag && !(value.isBool() && value.toBool()))
        FuzzSupport::fail("the boolean rule read true from something that is not true");
}

void walk(const QJsonValue &value, int depth)
{
    checkValue(value);
    if (depth >= kMaxDepth)
        return;
    if (value.isArray()) {
        for (const QJsonValue &item : value.toArray())
            walk(item, depth + 1);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        tickFromJson(object);
        symbolInfoFromJson(object);
        for (auto it = object.begin(); it != object.end(); ++it) {
            // The rules take keys as Latin-1 literals, which end at a NUL.
            const QByteArray key = it.key().toLatin1();
            const bool literalKey = QString::fromLatin1(key) == it.key() && !key.contains('\0');
            if (const std::optional<QJsonArray> array = JsonRead::array(object, QLatin1String(key))) {
                if (literalKey && !it.value().isArray())
                    FuzzSupport::fail("the array rule read something that is not an array");
            }
            walk(it.value(), depth + 1);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray json = FuzzSupport::bytes(data, size);
    // What the client refuses before Qt parses it (Qt would leak it).
    if (JsonDuplicates::hasLeakingDuplicate(json))
        return 0;
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (document.isObject())
        walk(document.object(), 0);
    else if (document.isArray())
        walk(document.array(), 0);
    return 0;
}
