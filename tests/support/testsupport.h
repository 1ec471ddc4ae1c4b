#ifndef TESTSUPPORT_H
#define TESTSUPPORT_H

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace TestSupport {

// Empties the per-user data folder of this test process (its own XDG
// folders, set by CTest), the configuration root in it included, so that
// each test function starts from no saved files.
void resetConfigRoot();

// The bytes of a file; empty when it cannot be read.
QByteArray fileContent(const QString &path);
// Writes a file as something other than the terminal would, plainly, in
// its folder, made first where it is missing.
bool writeFile(const QString &path, const QByteArray &bytes);

// The lines that start with `prefix`, in order.
QStringList startingWith(const QStringList &lines, const QString &prefix);

// Collects every Qt warning that contains one of the given texts while it
// lives, so that a test can assert that, for example, no connection failed;
// with `withDebug` the debug lines too (the client's frame diagnostics).
class WarningCollector
{
public:
    explicit WarningCollector(QStringList patterns, bool withDebug = false);
    ~WarningCollector();
    QStringList warnings() const;

private:
    QStringList patterns;
};

// The lines of a diagnostic throttle, by kind: the lines of a kind written,
// and the occurrences the lines telling what was left out count.
struct DiagnosticTally
{
    explicit DiagnosticTally(const QStringList &lines);
    // Every occurrence of the kind, written or left out.
    int told(const QString &kind) const { return written.value(kind) + counted.value(kind); }

    QHash<QString, int> written;
    QHash<QString, int> counted;
};

} // namespace TestSupport

#endif // TESTSUPPORT_H
