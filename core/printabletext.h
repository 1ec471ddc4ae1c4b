#ifndef PRINTABLETEXT_H
#define PRINTABLETEXT_H

#include <QString>

// Text from outside (a server's frame, a name, a reply) on its way to a
// terminal or to a file of one event per line, where a control character
// would act instead of showing: an escape sequence retitles or clears the
// trader's terminal, a line break forges a line, a bidi override shows the
// line's words in another order than they were written.
namespace PrintableText {

// CR, LF and TAB as \r, \n and \t; every other control character (C0, DEL
// and C1) as \x and two lower-case hex digits; the line and paragraph
// separators (U+2028, U+2029) and the bidi controls (U+061C, U+200E,
// U+200F, U+202A to U+202E, U+2066 to U+2069) as \u and four lower-case hex
// digits. A backslash stays as it is.
QString escaped(const QString &text);

// `text` escaped, and of a bounded length: past `most` characters only its
// first `most` (never half a character) and an ellipsis, so that no line or
// title carries an outside text of any length.
QString shortened(const QString &text, int most);

// Of a server's message (a verdict's text, its reason), what a journal line
// shows.
constexpr int kShownServerCharacters = 200;

} // namespace PrintableText

#endif // PRINTABLETEXT_H
