#include "filesizelimit.h"

#include <csignal>

namespace TestSupport {

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    if (getrlimit(RLIMIT_FSIZE, &previous) != 0)
        return;
    previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit: it can be raised again afterwards.
    rlimit limit = previous;
    limit.rlim_cur = rlim_t(bytes);
    set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    if (set)
        setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler ? previousHandler : SIG_DFL);
}

} // namespace TestSupport
