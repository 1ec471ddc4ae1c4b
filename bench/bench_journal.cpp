// The journal under a flood of log lines: the cost of one more line as the
// journal grows, at the end (the usual case) and placed earlier by its time.
//
//   bench_journal [largest row count, default 100000]

#include "benchtiming.h"
#include "journalwidget.h"

#include <QApplication>
#include <QDateTime>
#include <QTableWidget>

#include <cstdio>

namespace {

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

    std::printf("bench_journal: one log line into the journal (shown offscreen, 1000 x 400), best of the runs\n");
    std::printf("%9s %14s %18s %22s\n", "rows", "fill (total)", "one more at end", "one placed earlier");
    for (int rows = 1000; rows <= largest; rows *= 10) {
        JournalWidget journal;
        journal.resize(1000, 400);
        journal.show();
        QElapsedTimer fill;
        fill.start();
        for (int i = 0; i < rows; ++i)
            addLine(journal, start.addMSecs(i), QStringLiteral("Invalid JSON... line %1").arg(i));
        const double fillMs = fill.nsecsElapsed() / 1e6;

        qint64 next = rows;
        const double atEndNs = bestMeanNs([&] { addLine(journal, start.addMSecs(next++), QStringLiteral("later")); },
                                          100, 20);
        const double earlierNs = bestMeanNs(
            [&](int call) { addLine(journal, start.addMSecs(rows / 2 + call % 97), QStringLiteral("earlier")); }, 100,
            20);
        std::printf("%9d %11.1f ms %15.1f us %19.1f us\n", rows, fillMs, atEndNs / 1000, earlierNs / 1000);
    }
    return 0;
}
