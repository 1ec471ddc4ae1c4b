#include "printabletext.h"

#include <algorithm>

namespace PrintableText {

namespace {

// C0, DEL and C1; and what breaks a line or reorders text without being a
// control character: the line and paragraph separators and the bidi
// controls (the marks, embeddings, overrides and isolates), with which a
// server's text could show a line in another order than it was written.
// Joiners and other format characters stay: scripts need them.
bool isEscaped(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x061c || u == 0x200e || u == 0x200f
        || (u >= 0x2028 && u <= 0x202e) || (u >= 0x2066 && u <= 0x2069);
}

} // namespace

QString escaped(const QString &text)
{
    // Nearly every text has nothing to escape: keep it shared.
    if (std::none_of(text.cbegin(), text.cend(), isEscaped))
        return text;

    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (!isEscaped(c)) {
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
            if (c.unicode() <= 0xff)
                out.append(QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0')));
            else
                out.append(QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0')));
            break;
        }
    }
    return out;
}

QString shortened(const QString &text, int most)
{
    if (text.size() <= most)
        return escaped(text);
    int cut = most;
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut;
    return escaped(text.left(cut)) + QChar(0x2026);
}

} // namespace PrintableText
