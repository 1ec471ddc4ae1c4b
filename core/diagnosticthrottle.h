#ifndef DIAGNOSTICTHROTTLE_H
#define DIAGNOSTICTHROTTLE_H

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QString>

#include <functional>

// Lets one diagnostic of a kind through per interval and counts the rest, so
// that a peer repeating a fault (a flood of unreadable frames) writes a line
// a second instead of a line a frame. How many were left out is told in a
// line of its own before the next one of that kind, at a flush and when the
// throttle goes. Any thread may write.
class DiagnosticThrottle
{
public:
    static constexpr qint64 kDefaultIntervalMs = 1000;

    using Sink = std::function<void(const QString &line)>;

    // Where a detail goes: below its kind, for a developer's stderr; after it
    // on the same line, for the journal, which shows a line break as "\n".
    enum DetailPlacement { kOnItsOwnLine, kInLine };

    explicit DiagnosticThrottle(Sink sink, DetailPlacement placement = kOnItsOwnLine,
                                qint64 intervalMs = kDefaultIntervalMs);
    ~DiagnosticThrottle();
    DiagnosticThrottle(const DiagnosticThrottle &) = delete;
    DiagnosticThrottle &operator=(const DiagnosticThrottle &) = delete;

    // kind: one of the caller's fixed texts, never outside text (each kind
    // keeps an entry for good); it starts the line. detail follows it where
    // the placement says; outside text in it must be made printable first.
    void write(const QString &kind, const QString &detail = QString());
    // Tells now how many of each kind were left out: at the end of what they
    // came from (a connection), when no next line of the kind may follow.
    void flush();

    // The line that tells how many of a kind were left out.
    static QString leftOutLine(const QString &kind, qint64 count);

private:
    struct Kind
    {
        QElapsedTimer sinceWritten;
        qint64 leftOut = 0;
    };

    const Sink sink;
    const DetailPlacement placement;
    const qint64 intervalMs;
    QMutex mutex; // guards kinds
    QHash<QString, Kind> kinds;
};

#endif // DIAGNOSTICTHROTTLE_H
