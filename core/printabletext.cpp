#include "printabletext.h"

#include <algorithm>

namespace PrintableText {

QString escaped(const QString &text)
{
    // Nearly every text has nothing to escape: keep it shared.
    const auto isControl = [](QChar c) { return c.category() == QChar::Other_Control; };
    if (std::none_of(text.cbegin(), text.cend(), isControl))
        return text;

    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (!isControl(c)) {
            out.append(c);
            continue;
        }
        switch (c.unicode()) {
        case '\r':
            out.append(QLatin1String("\\r"));
            break;
        case '\n':
            out.append(QLatin1String("\\n"));
            break;
        case '\t':
            out.append(QLatin1String("\\t"));
            break;
        default:
            out.append(QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0')));
            break;
        }
    }
    return out;
}

} // namespace PrintableText
