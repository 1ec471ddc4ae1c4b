#ifndef FILEWRITER_H
#define FILEWRITER_H

#include <QByteArray>
#include <QString>

// The one way the terminal writes a file of its own: the saved accounts, the
// workspace, the candle history, the chart settings, the statement.
//
// A write never leaves half a file. A full disk may take part of a write
// without an error; that part is never committed. A failed write keeps the
// file as it was and says so in the journal (unless the caller asks for the
// reason to report it itself).
//
// A file's own name is never followed: a symbolic link in its place is
// replaced by a regular file and its target is left as it was, so that a
// link planted in the configuration folder cannot make the terminal write
// its accounts, passwords or anything else over another file. Folders on the
// way may be links (a configuration folder moved to another disk).
namespace FileWriter {

enum class Access {
    Default,   // as the user's file mode mask gives
    OwnerOnly, // a file with a password: the user's alone before a byte is written
};

// Replaces the file whole, or leaves it as it was. When `error` is given the
// reason of a failure goes there and the caller reports it; otherwise it
// goes to the journal.
bool replace(const QString &path, const QByteArray &content, Access access = Access::Default,
             QString *error = nullptr);

// Adds the bytes at the end, the file made when missing: all of them or
// none. A file made of records of `recordSize` bytes that ends in a partial
// one is cut back to whole records first, so that the new record is not
// read shifted. A failure goes to the journal.
bool append(const QString &path, const QByteArray &bytes, int recordSize = 1);

// Keeps a copy of a file that cannot be read under the first free name of
// "<path>.bak", "<path>.bak.1" and so on, so that an older backup is never
// replaced by a newer one; it is the user's alone. Returns the backup's
// path, or empty when none could be made.
QString keepBackup(const QString &path);

} // namespace FileWriter

#endif // FILEWRITER_H
