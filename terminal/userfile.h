#ifndef USERFILE_H
#define USERFILE_H

#include <QByteArray>
#include <QString>

// Replaces a file that holds the user's data whole, or leaves the old one as
// it was: the content goes to a temporary file beside it, which takes the
// file's place only once every byte of it was written. A full disk may take
// part of a write without an error; that part is never committed either.
// With `ownerOnly` (a file with a password) the file is the user's alone
// before a byte is written. Returns whether the file was replaced.
bool writeUserFile(const QString &path, const QByteArray &content, bool ownerOnly = false);

#endif // USERFILE_H
