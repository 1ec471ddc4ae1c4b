#ifndef WINDOWRESTORE_H
#define WINDOWRESTORE_H

#include <QByteArray>

class QMainWindow;
class QWidget;

// The window side of the workspace's "layout" and "windowState" files: Qt
// reads them only after the checks of workspacefiles.h found them sane.

// Restores the state into the window when it is restorable for the window's
// own docks; false otherwise.
bool restoreWindowState(QMainWindow *window, const QByteArray &state, int version);
// Restores the geometry into the window when it is restorable; false otherwise.
bool restoreWindowGeometry(QWidget *window, const QByteArray &geometry);

#endif // WINDOWRESTORE_H
