#ifndef FILESIZELIMIT_H
#define FILESIZELIMIT_H

#include <QtGlobal>

#include <sys/resource.h>

namespace TestSupport {

// While it lives, no file of this process can grow past `bytes`, as if the
// disk were full: a write beyond the limit is cut short or refused (the
// signal the system would send for it is ignored). Every thread of the
// process is held to it, the chart manager's file worker included.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    // Whether the limit could be set.
    bool active() const { return set; }

private:
    rlimit previous{};
    void (*previousHandler)(int) = nullptr;
    bool set = false;
};

} // namespace TestSupport

#endif // FILESIZELIMIT_H
