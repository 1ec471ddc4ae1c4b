#ifndef CONFIGROOT_H
#define CONFIGROOT_H

#include <QString>

// The per-user configuration root. Taken during static initialisation, before
// the application object exists, so it comes from the environment alone.
extern const QString appDataDir;
extern const QString appName;

// "<appDataDir>/<appName>/config": where the saved accounts and every
// per-account file lie.
QString configRootPath();

// "<appDataDir>/<appName>/Logs": the journal's folder where the program's own
// folder cannot be written.
QString userLogFolderPath();

// Whether a name that came from outside (a server name, a symbol) may be used
// as one file or folder name under the configuration root: refuses the empty
// name, "." and "..", path separators, so that no outside name can lead a
// write out of its folder; and control characters, format characters (the
// bidi controls among them), line and paragraph separators and unpaired
// surrogates, so that every folder name reads as the text it is.
bool isSafePathComponent(const QString &name);

#endif // CONFIGROOT_H
