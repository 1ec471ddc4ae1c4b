#ifndef BENCHTIMING_H
#define BENCHTIMING_H

#include <QElapsedTimer>
#include <QtGlobal>

#include <functional>

// Mean nanoseconds of one call: one warm-up call, then the best of `batches`
// batches, each running for at least `minBatchMs` and `minCalls` calls. The
// call number grows across batches, so that a run can alternate its input
// and every call is a real change.
inline double bestMeanNs(const std::function<void(int call)> &run, int minBatchMs = 100, int minCalls = 3,
                         int batches = 5)
{
    run(0);
    double best = 1e300;
    int call = 1;
    const qint64 minBatchNs = qint64(minBatchMs) * 1000000;
    for (int batch = 0; batch < batches; ++batch) {
        QElapsedTimer timer;
        timer.start();
        int calls = 0;
        while (timer.nsecsElapsed() < minBatchNs || calls < minCalls) {
            run(call++);
            ++calls;
        }
        best = qMin(best, double(timer.nsecsElapsed()) / calls);
    }
    return best;
}

inline double bestMeanNs(const std::function<void()> &run, int minBatchMs = 100, int minCalls = 3)
{
    return bestMeanNs([&run](int) { run(); }, minBatchMs, minCalls);
}

#endif // BENCHTIMING_H
