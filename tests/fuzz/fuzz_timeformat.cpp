// The server's zone text and the two time formats, over any zone text and
// any time in seconds: no crash, and the promises the window relies on.

#include "fuzzsupport.h"
#include "timeformat.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first eight bytes are the time, the rest the zone text.
    qint64 seconds = 0;
    std::memcpy(&seconds, data, std::min(size, sizeof seconds));
    const size_t skip = std::min(size, sizeof seconds);
    const QString zoneText = QString::fromUtf8(reinterpret_cast<const char *>(data) + skip, int(size - skip));

    const QTimeZone zone = timeZoneFromString(zoneText);
    if (!zone.isValid())
        FuzzSupport::fail("a zone text gave an invalid zone instead of UTC");
    const int offset = zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
    if (offset < -14 * 3600 || offset > 14 * 3600)
        FuzzSupport::fail("a zone beyond 14 hours from UTC");

    const QString dateTime = formatDateTime(seconds, zone);
    const QString time = formatTime(seconds, zone);
    if (formatDateTime(seconds, zoneText) != dateTime || formatTime(seconds, zoneText) != time)
        FuzzSupport::fail("the zone text and its zone format a time differently");
    // Only a damaged message carries a time outside the years 1 to 9999: not shown.
    if (seconds < -62135596800LL || seconds > 253402300799LL) {
        if (!dateTime.isEmpty() || !time.isEmpty())
            FuzzSupport::fail("a time outside the years 1 to 9999 was shown");
    }
    // Within the dates a trader meets, the time is the date-time's tail.
    if (seconds > -62135596800LL + 86400 && seconds < 253402214400LL) {
        if (dateTime.size() != 19 || time.size() != 8 || !dateTime.endsWith(time))
            FuzzSupport::fail("a date-time and its time disagree");
    }
    return 0;
}
