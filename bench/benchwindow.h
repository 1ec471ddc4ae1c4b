#ifndef BENCHWINDOW_H
#define BENCHWINDOW_H

#include <QByteArray>
#include <QtGlobal>

// Before the application object of a benchmark of the main window: offscreen
// unless a platform is named, and the broker list asked of no host unless
// QUOLBIN_BROKER_HOST names one, so that nothing answers and runs side by
// side do not meet.
inline void useQuietWindowEnvironment()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QUOLBIN_BROKER_HOST"))
        qputenv("QUOLBIN_BROKER_HOST", "-");
}

#endif // BENCHWINDOW_H
