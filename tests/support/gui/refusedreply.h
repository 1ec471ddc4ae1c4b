#ifndef REFUSEDREPLY_H
#define REFUSEDREPLY_H

#include <QByteArray>
#include <QString>

class LocalHttpService;

namespace TestSupport {

// An outside HTTP service whose reply the terminal must give up, one way per
// row of a data-driven test: a body that streams without end (the size bound
// gives it up), no answer at all and an answer a byte at a time (the time
// bound gives them up, shortened here so that the test waits little); a body
// of a few hundred kilobytes that inflates to hundreds of megabytes, gzip or
// deflate; an encoding nobody asked for, and a status that is no success,
// each over a body the terminal would take from a plain 200.
class RefusedReply
{
public:
    // The rows, for the test's _data function.
    static void addRows();

    // Scripts the service as the current row says; `readable` is the body a
    // plain 200 of the service would carry. The reply bounds are the
    // terminal's own again once it goes.
    RefusedReply(LocalHttpService &service, const QByteArray &readable);
    ~RefusedReply();
    RefusedReply(const RefusedReply &) = delete;
    RefusedReply &operator=(const RefusedReply &) = delete;

    // The end of the journal's line: why the reply was given up.
    QString reason() const { return givenUp; }

private:
    QString givenUp;
};

} // namespace TestSupport

#endif // REFUSEDREPLY_H
