// The account workspace as read from disk. The first byte picks the reader,
// the rest is the file: the "symbols" and "charts" lists and the "login"
// line; the "layout" and "windowState" bytes restored into the main window;
// or a saved login folder, made on disk and found again by the scan of saved
// logins.

#include "client_terminal.h"
#include "configroot.h"
#include "fuzzsupport.h"
#include "tradeclient.h"
#include "windowrestore.h"
#include "workspacefiles.h"

#include <QDir>
#include <QFile>
#include <QSet>

namespace {

void checkLists(const QByteArray &bytes)
{
    for (const QString &symbol : parseSymbolsText(bytes)) {
        if (symbol.isEmpty())
            FuzzSupport::fail("an empty symbol");
        for (const QChar c : symbol) {
            if (c.isSpace())
                FuzzSupport::fail("a symbol that holds a blank");
        }
    }
    const SavedCharts saved = parseChartsText(bytes);
    if (saved.charts.size() > kMaxRestoredCharts || saved.skipped < 0)
        FuzzSupport::fail("more charts than may be restored");
    if (saved.skipped > 0 && saved.charts.size() != kMaxRestoredCharts)
        FuzzSupport::fail("charts skipped below the limit");
    QSet<QString> symbols;
    for (const SavedChart &chart : saved.charts) {
        if (chart.symbol.isEmpty() || symbols.contains(chart.symbol))
            FuzzSupport::fail("a chart without a symbol, or a symbol twice");
        symbols.insert(chart.symbol);
        if (chart.period < 1 || chart.period > 40000)
            FuzzSupport::fail("a period below one minute or beyond the monthly one");
    }
    const int lineEnd = bytes.indexOf('\n');
    parseLoginFileLine(QString::fromUtf8(lineEnd < 0 ? bytes : bytes.left(lineEnd)));
}

void checkLayout(const QByteArray &bytes)
{
    // The window is built once; restoring is what is fed.
    qputenv("QUOLBIN_BROKER_HOST", "-"); // no broker list is asked for
    static TradeClient *client = new TradeClient;
    static Client_Terminal *window = new Client_Terminal(client);
    const int half = bytes.size() / 2;
    restoreWindowGeometry(window, bytes.left(half));
    restoreWindowState(window, bytes.mid(half), 0);
}

// "<server>\n<login folder>\n<login file>": the folder is made, the scan must
// find it exactly when the server names a folder and the login is a number
// above zero, with the server and login it was saved under.
void checkScan(const QByteArray &bytes)
{
    const QList<QByteArray> parts = bytes.split('\n');
    if (parts.size() < 3)
        return;
    const QString server = QString::fromUtf8(parts.at(0));
    const QString name = QString::fromUtf8(parts.at(1));
    // Only names the file system keeps as they are; the rest cannot be compared.
    if (server.isEmpty() || name.isEmpty() || server.contains(QLatin1Char('/')) || name.contains(QLatin1Char('/'))
        || server == QLatin1String("..") || name == QLatin1String("..") || server == QLatin1String(".")
        || name == QLatin1String(".") || server.contains(QChar(0)) || name.contains(QChar(0))
        || QFile::decodeName(QFile::encodeName(server)) != server || QFile::decodeName(QFile::encodeName(name)) != name)
        return;
    const QString root = configRootPath();
    QDir(root).removeRecursively();
    const QString folder = root + QLatin1Char('/') + server + QLatin1Char('/') + name;
    if (!QDir().mkpath(folder))
        return;
    {
        QFile file(folder + QLatin1String("/login"));
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(bytes.mid(parts.at(0).size() + parts.at(1).size() + 2));
    }
    const QVector<SavedLogin> found = scanSavedLogins();
    bool ok = false;
    const qint64 login = name.toLongLong(&ok, 10);
    const bool expected = isSafePathComponent(server) && ok && login > 0;
    if (found.size() != (expected ? 1 : 0))
        FuzzSupport::fail("a saved login not found, or found where none may be");
    if (expected && (found.first().server != server || found.first().login != login))
        FuzzSupport::fail("a saved login found under another server or login");
    QDir(root).removeRecursively();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    FuzzSupport::requireOwnDataFolder();
    FuzzSupport::ensureGuiApplication();
    FuzzSupport::silenceDiagnostics();
    FuzzSupport::rejectModalDialogs();
    const QByteArray bytes = FuzzSupport::bytes(data + 1, size - 1);
    switch (data[0] % 3) {
    case 0:
        checkLists(bytes);
        break;
    case 1:
        checkLayout(bytes);
        break;
    default:
        checkScan(bytes);
        break;
    }
    return 0;
}
