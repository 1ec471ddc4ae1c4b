#include "servername.h"

#include "configroot.h"
#include "printabletext.h"
#include "symboldatastorage.h"

namespace {
constexpr int kMaxLength = SymbolDataStorage::kMaxSymbolLength;
constexpr int kShownCharacters = 16;
} // namespace

namespace ServerName {

QString fault(const QString &name)
{
    // The length first: the fault is told with the name, which must be short.
    if (name.size() > kMaxLength)
        return QStringLiteral("is %1 characters long, more than %2").arg(name.size()).arg(kMaxLength);
    if (!isSafePathComponent(name))
        return QStringLiteral("cannot name a folder");
    return QString();
}

QString shown(const QString &name)
{
    return name.size() <= kMaxLength ? PrintableText::escaped(name) : PrintableText::shortened(name, kShownCharacters);
}

} // namespace ServerName
