#ifndef ENDLESSREPLY_H
#define ENDLESSREPLY_H

#include <QString>

class LocalHttpService;

namespace TestSupport {

// An outside HTTP service that keeps its reply from ending, one way per row
// of a data-driven test: a body that streams without end (the size bound
// gives it up), no answer at all and an answer a byte at a time (the time
// bound gives them up, shortened here so that the test waits little).
class EndlessReply
{
public:
    // The rows, for the test's _data function.
    static void addRows();

    // Scripts the service as the current row says; the reply bounds are the
    // terminal's own again once it goes.
    explicit EndlessReply(LocalHttpService &service);
    ~EndlessReply();
    EndlessReply(const EndlessReply &) = delete;
    EndlessReply &operator=(const EndlessReply &) = delete;

    // The end of the journal's line: why the reply was given up.
    QString reason() const { return givenUp; }

private:
    QString givenUp;
};

} // namespace TestSupport

#endif // ENDLESSREPLY_H
