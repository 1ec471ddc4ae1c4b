/*
 * Passes diagnostic lines to a sink, letting through at most one line per kind within each
 * interval and counting the rest. write() sends a kind's line unless that kind was written less
 * than intervalMs ago, in which case it adds to the kind's left-out count. The next passing
 * write(), or flush() (called on destruction too), reports that count first. The mutex guards the
 * kinds map, and lines are collected under it but sent outside it.
 */
#include "diagnosticthrottle.h"

#include <QStringList>

DiagnosticThrottle::DiagnosticThrottle(Sink sink, DetailPlacement placement, qint64 intervalMs)
    : sink(std::move(sink))
    , placement(placement)
    , intervalMs(intervalMs)
{
}

DiagnosticThrottle::~DiagnosticThrottle()
{
    // Reports any counts still pending, so that no left-out line is lost when the throttle goes.
    flush();
}

void DiagnosticThrottle::flush()
{
    QStringList lines;
    {
        QMutexLocker locker(&mutex);
        for (auto it = kinds.begin(); it != kinds.end(); ++it) {
            if (it->leftOut > 0)
                lines.append(leftOutLine(it.key(), it->leftOut));
            it->leftOut = 0;
        }
    }
    for (const QString &line : qAsConst(lines))
        sink(line);
}

QString DiagnosticThrottle::leftOutLine(const QString &kind, qint64 count)
{
    return QStringLiteral("%1 more \"%2\" left out").arg(count).arg(kind);
}

void DiagnosticThrottle::write(const QString &kind, const QString &detail)
{
    QStringList lines;
    {
        QMutexLocker locker(&mutex);
        Kind &entry = kinds[kind];
        // A never-started timer marks a new kind, so its first write always passes. Example with
        // intervalMs 1000: writes at 0, 300 and 600 give one line and two left out; a write at
        // 1200 first sends "2 more ... left out".
        if (entry.sinceWritten.isValid() && !entry.sinceWritten.hasExpired(intervalMs)) {
            ++entry.leftOut;
            return;
        }
        entry.sinceWritten.start();
        if (entry.leftOut > 0)
            lines.append(leftOutLine(kind, entry.leftOut));
        entry.leftOut = 0;
        // Without a detail, the kind alone makes the line.
        if (detail.isEmpty())
            lines.append(kind);
        else
            lines.append(kind + (placement == kInLine ? QStringLiteral(": ") : QStringLiteral("\n")) + detail);
    }
    // Outside the lock: the sink may take locks of its own (a message handler).
    for (const QString &line : qAsConst(lines))
        sink(line);
}
