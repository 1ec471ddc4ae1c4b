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
    if (name.size() <= kMaxLength)
        return PrintableText::escaped(name);
    int cut = kShownCharacters;
    if (name.at(cut - 1).isHighSurrogate())
        --cut;
    return PrintableText::escaped(name.left(cut)) + QChar(0x2026);
}

} // namespace ServerName
