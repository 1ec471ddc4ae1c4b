#ifndef WORKSPACEFILES_H
#define WORKSPACEFILES_H

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// One saved login found on disk: an account folder
// "<config root>/<server name>/<login>" whose "login" file could be read.
struct SavedLogin
{
    qint64 login = 0;  // from the folder's name
    QString password;  // empty when the file's line could not be split
    QString server;    // the server folder's name, the server's shown name
    QString url;       // the trade server's WebSocket URL, "ws://host:port"
    QString folder;    // the folder it was found in, which the login may not spell ("007")
};

// The first line of a "login" file: the login, ";", the password, ";", the
// URL. A password may itself hold ";": the first field is the login and the
// last the URL, everything between is the password. A line of fewer than
// three fields gives neither.
struct LoginFileLine
{
    QString password;
    QString url;
};
LoginFileLine parseLoginFileLine(const QString &line);

// The "login" file of an account folder; nothing when it cannot be read.
std::optional<LoginFileLine> readLoginFile(const QString &folder);
// Replaces it whole, readable by the user alone since it holds a password.
bool writeLoginFile(const QString &folder, qint64 login, const QString &password, const QString &url);

// The first `maxBytes` bytes of a workspace file; nothing when it cannot be
// read. `truncated` tells whether the file went on past them.
std::optional<QByteArray> readWorkspaceFile(const QString &path, qint64 maxBytes, bool *truncated = nullptr);

// The "symbols" file: the market watch's symbols, any whitespace between them.
QStringList parseSymbolsText(const QByteArray &text);

// One window of the "charts" file as it is restored. A line holds the symbol,
// "1" for one-click trading, four numbers of geometry (not read back: the
// restored windows are tiled) and the period.
struct SavedChart
{
    QString symbol;
    bool oneClick = false;
    int period = 1;
};
struct SavedCharts
{
    // One per symbol, the first line of each: a symbol has one window.
    QVector<SavedChart> charts;
    // Lines of further symbols past kMaxRestoredCharts, left out.
    int skipped = 0;
};
// A damaged file of a million lines must not open a million windows and
// history requests; a trader's workspace holds a few dozen.
constexpr int kMaxRestoredCharts = 256;
// Lines of fewer than six fields or without a symbol are no charts. The
// period is read only from a line of exactly seven fields.
SavedCharts parseChartsText(const QByteArray &text);
// A saved period in minutes: 1 for a field that is no number or below 1, and
// the monthly period for every number from 40000 on, however large.
int parseSavedPeriod(const QString &field);

// Whether "windowState" bytes are a tool-bar and dock state that
// QMainWindow::restoreState(state, version) can take safely for a window with
// these docks: Qt 5 indexes its dock areas by the file's numbers unchecked
// and runs the file's counts without looking at what is left, so a damaged
// file would crash or hang the window. Checks the whole layout of the bytes:
// markers, dock areas 0 to 3, counts within the bytes left, names of docks
// the window has (each once), nesting at most a few levels deep.
bool isRestorableWindowState(const QByteArray &state, int version, const QStringList &dockNames);

// Whether "layout" bytes are a window geometry of sane size. Qt adds its
// title bar's height to the saved height unchecked: a height near 2^31
// overflows past its screen check, and the window, or a dock later floated
// out of it, asks for a backing store of gigabytes.
bool isRestorableGeometry(const QByteArray &geometry);

// The workspace folder of one account.
QString accountFolderPath(const QString &serverName, qint64 login);

// Every account folder with a readable "login" file, server folder by server
// folder in the order the listing gives them.
QVector<SavedLogin> scanSavedLogins();

#endif // WORKSPACEFILES_H
