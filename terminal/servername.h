#ifndef SERVERNAME_H
#define SERVERNAME_H

#include <QString>

// A trade server's name from outside (the broker list, the saved accounts)
// names the folder of its accounts' files and goes into the journal with
// every connection of theirs. Like a symbol's name, which names files too,
// it is bounded, and it must be a single folder name.
namespace ServerName {

// Empty when `name` may be an account's server name; otherwise what is wrong
// with it, worded to follow the name ("cannot name a folder").
QString fault(const QString &name);

// `name` as a journal line quotes it: one past the bound only by its
// beginning, so that no line carries a name of any length, and inert, as
// the journal's file shows it, so that a name refused for a control or bidi
// character of its own does not act in the journal.
QString shown(const QString &name);

} // namespace ServerName

#endif // SERVERNAME_H
