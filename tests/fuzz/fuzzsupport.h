#ifndef FUZZSUPPORT_H
#define FUZZSUPPORT_H

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QDialog>
#include <QTimer>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Helpers shared by the fuzz targets.
namespace FuzzSupport {

// The application object that Qt's timers and signals expect, made once.
inline void ensureApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
}

// The same for targets that build widgets: offscreen, whatever the caller's
// environment says, since a fuzzer runs without a display.
inline void ensureGuiApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
}

// Answers every modal dialog or message box the moment its event loop runs,
// as a trader pressing Esc would, so that no input can hang a run.
inline void rejectModalDialogs()
{
    static QTimer *timer = nullptr;
    if (timer)
        return;
    timer = new QTimer;
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    timer->start();
}

// Targets that write the user's files must write them into a folder of their
// own: the test run and scripts/fuzz.sh set XDG_DATA_HOME to one.
inline void requireOwnDataFolder()
{
    if (qEnvironmentVariableIsEmpty("XDG_DATA_HOME")) {
        std::fprintf(stderr, "XDG_DATA_HOME is not set: this target writes files, run it through "
                             "scripts/fuzz.sh or the test run\n");
        std::exit(2);
    }
}

// The diagnostics of every damaged frame would cost more than the run; a
// fatal message still ends it (Qt aborts after the handler).
inline void silenceDiagnostics()
{
    static const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &context, const QString &message) {
            if (type == QtFatalMsg && previous)
                previous(type, context, message);
        });
}

// The input as bytes Qt can read without copying.
inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
}

// A broken invariant: a finding like a crash, with the reason printed.
[[noreturn]] inline void fail(const char *what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

} // namespace FuzzSupport

#endif // FUZZSUPPORT_H
