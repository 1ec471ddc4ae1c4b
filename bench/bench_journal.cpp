// The journal under a flood of log lines: the cost of one more line as the
// journal grows. Lines come as the window thread takes them: a burst of them
// in one pass of the event loop (a slot that logs, the queued lines of the
// client's thread), then the pass's scroll, layout and paint; the cost of a
// line is the burst's cost over its lines. Also a line alone in its pass, and
// a burst of lines that belong earlier by their time.
//
//   bench_journal [largest row count, default 100000]

#include "benchtiming.h"
#include "journalwidget.h"

#include <QApplication>
#include <QDateTime>
#include <QTableWidget>

#include <cstdio>

namespace {

constexpr int kBurst = 100;

void addLine(JournalWidget &journal, const QDateTime &time, const QString &message)
{
    QMetaObject::invokeMethod(&journal, "addItem", Qt::DirectConnection, Q_ARG(QDateTime, time),
                              Q_ARG(QString, QStringLiteral("Network")), Q_ARG(QString, message));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int largest = argc > 1 ? qBound(1000, atoi(argv[1]), 10000000) : 100000;
    const QDateTime start(QDate(2026, 12, 12), QTime(9, 0));

    std::printf("bench_journal: log lines into the journal (shown offscreen, 1000 x 400), %d lines per pass of the "
                "event loop unless alone; best of the runs\n",
                kBurst);
    std::printf("%9s %14s %18s %18s %22s\n", "rows", "fill (total)", "a line at the end", "a line alone",
                "a line placed earlier");
    for (int rows = 1000; rows <= largest; rows *= 10) {
        JournalWidget journal;
        journal.resize(1000, 400);
        journal.show();
        QCoreApplication::processEvents();
        QElapsedTimer fill;
        fill.start();
        for (int i = 0; i < rows; ++i) {
            addLine(journal, start.addMSecs(i), QStringLiteral("Invalid JSON... line %1").arg(i));
            if (i % kBurst == kBurst - 1)
                QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        const double fillMs = fill.nsecsElapsed() / 1e6;

        // Each run adds lines: the journal grows by a few per cent at most.
        qint64 next = rows;
        const double atEndNs = bestMeanNs(
                                   [&] {
                                       for (int i = 0; i < kBurst; ++i)
                                           addLine(journal, start.addMSecs(next++), QStringLiteral("later"));
                                       QCoreApplication::processEvents();
                                   },
                                   100, 5)
            / kBurst;
        const double aloneNs = bestMeanNs(
            [&] {
                addLine(journal, start.addMSecs(next++), QStringLiteral("later"));
                QCoreApplication::processEvents();
            },
            100, 20);
        const double earlierNs = bestMeanNs(
                                     [&](int call) {
                                         for (int i = 0; i < kBurst; ++i)
                                             addLine(journal, start.addMSecs(rows / 2 + (call * kBurst + i) % 997),
                                                     QStringLiteral("earlier"));
                                         QCoreApplication::processEvents();
                                     },
                                     100, 5)
            / kBurst;
        std::printf("%9d %11.1f ms %15.1f us %15.1f us %19.1f us\n", rows, fillMs, atEndNs / 1000, aloneNs / 1000,
                    earlierNs / 1000);
        std::fflush(stdout);
    }
    return 0;
}
