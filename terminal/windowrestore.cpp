/*
 * Puts the checks of workspacefiles in front of Qt's restore calls, and Qt reads the bytes only
 * when the check returns true.
 */
#include "windowrestore.h"

#include "workspacefiles.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QStringList>

bool restoreWindowGeometry(QWidget *window, const QByteArray &geometry)
{
    return isRestorableGeometry(geometry) && window->restoreGeometry(geometry);
}

bool restoreWindowState(QMainWindow *window, const QByteArray &state, int version)
{
    // These are the window's own dock names, so a state that places any other dock is refused.
    QStringList docks;
    for (const QDockWidget *dock : window->findChildren<QDockWidget *>())
        docks.append(dock->objectName());
    return isRestorableWindowState(state, version, docks) && window->restoreState(state, version);
}
