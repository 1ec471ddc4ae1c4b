#ifndef JSONDUPLICATES_H
#define JSONDUPLICATES_H

#include <QByteArray>

// Qt 5.15's QJsonDocument::fromJson never frees the value it drops of a key
// given twice in one object when that value is an array or an object, so a
// hostile server could grow the terminal's memory frame by frame. The client
// refuses such a frame before Qt sees it.
namespace JsonDuplicates {

// Whether some object of the JSON text repeats a key one of whose values is
// an array or an object, or has a key holding a NUL character (no server key
// does; Qt cannot compare them consistently). Linear in the text; text that
// is not JSON answers false and is left to the parser to refuse.
bool hasLeakingDuplicate(const QByteArray &json);

} // namespace JsonDuplicates

#endif // JSONDUPLICATES_H
