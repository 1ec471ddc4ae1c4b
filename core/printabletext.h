#ifndef PRINTABLETEXT_H
#define PRINTABLETEXT_H

#include <QString>

// Text from outside (a server's frame, a name, a reply) on its way to a
// terminal or to a file of one event per line, where a control character
// would act instead of showing: an escape sequence retitles or clears the
// trader's terminal, a line break forges a line.
namespace PrintableText {

// CR, LF and TAB as \r, \n and \t; every other control character (C0, DEL
// and C1) as \x and two lower-case hex digits. A backslash stays as it is.
QString escaped(const QString &text);

} // namespace PrintableText

#endif // PRINTABLETEXT_H
