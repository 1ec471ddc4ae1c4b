#include "workspacefiles.h"

#include "chartperiod.h"
#include "configroot.h"
#include "userfile.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTextStream>

namespace {
const QLatin1Char kFieldSeparator(';');
const QLatin1String kLoginFileName("login");
constexpr int kChartFields = 7;
constexpr int kMinimumChartFields = 6;

// Hidden folders too: a server's name may begin with ".", and its folder is
// then hidden on Unix systems.
QStringList subfolders(const QString &path)
{
    return QDir(path).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);
}
} // namespace

LoginFileLine parseLoginFileLine(const QString &line)
{
    const QStringList fields = line.split(kFieldSeparator);
    if (fields.size() < 3)
        return {};
    return {fields.mid(1, fields.size() - 2).join(kFieldSeparator), fields.last()};
}

std::optional<LoginFileLine> readLoginFile(const QString &folder)
{
    QFile file(folder + QLatin1Char('/') + kLoginFileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    return parseLoginFileLine(QTextStream(&file).readLine());
}

bool writeLoginFile(const QString &folder, qint64 login, const QString &password, const QString &url)
{
    const QString line = QString::number(login) + kFieldSeparator + password + kFieldSeparator + url;
    return writeUserFile(folder + QLatin1Char('/') + kLoginFileName, line.toUtf8(), true);
}

std::optional<QByteArray> readWorkspaceFile(const QString &path, qint64 maxBytes, bool *truncated)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.read(maxBytes);
    if (truncated)
        *truncated = !file.atEnd();
    return bytes;
}

QStringList parseSymbolsText(const QByteArray &text)
{
    QStringList symbols;
    const QString all = QString::fromUtf8(text);
    int start = -1;
    for (int i = 0; i <= all.size(); ++i) {
        const bool space = i == all.size() || all.at(i).isSpace();
        if (space && start >= 0) {
            symbols.append(all.mid(start, i - start));
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
    }
    return symbols;
}

int parseSavedPeriod(const QString &field)
{
    bool ok = false;
    const qint64 period = field.toLongLong(&ok, 10);
    if (!ok) {
        // Digits beyond 64 bits are still a period beyond the monthly one.
        bool digits = !field.isEmpty();
        for (const QChar c : field)
            digits = digits && c.isDigit() && c.unicode() < 0x80;
        return digits ? ChartPeriod::kMonthly : 1;
    }
    if (period < 1)
        return 1;
    return period >= ChartPeriod::kMonthly ? ChartPeriod::kMonthly : int(period);
}

SavedCharts parseChartsText(const QByteArray &text)
{
    SavedCharts saved;
    QSet<QString> symbols;
    int start = 0;
    while (start < text.size()) {
        int end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        int length = end - start;
        if (length > 0 && text.at(start + length - 1) == '\r')
            --length;
        const QStringList fields = QString::fromUtf8(text.constData() + start, length).split(QLatin1Char(','));
        start = end + 1;
        if (fields.size() < kMinimumChartFields || fields.at(0).isEmpty() || symbols.contains(fields.at(0)))
            continue;
        if (saved.charts.size() == kMaxRestoredCharts) {
            ++saved.skipped;
            continue;
        }
        symbols.insert(fields.at(0));
        SavedChart chart;
        chart.symbol = fields.at(0);
        chart.oneClick = fields.at(1) == QLatin1String("1");
        if (fields.size() == kChartFields)
            chart.period = parseSavedPeriod(fields.at(6));
        saved.charts.append(chart);
    }
    return saved;
}

QString accountFolderPath(const QString &serverName, qint64 login)
{
    return QStringLiteral("%1/%2/%3").arg(configRootPath(), serverName, QString::number(login));
}

QVector<SavedLogin> scanSavedLogins()
{
    QVector<SavedLogin> found;
    const QString root = configRootPath();
    const QStringList servers = subfolders(root);
    for (const QString &server : servers) {
        // Deleting a saved login removes its folder, so only names that keep
        // the removal inside the server's own folder are taken.
        if (!isSafePathComponent(server))
            continue;
        const QString serverPath = root + QLatin1Char('/') + server;
        const QStringList logins = subfolders(serverPath);
        for (const QString &name : logins) {
            bool ok = false;
            const qint64 login = name.toLongLong(&ok, 10);
            if (!ok || login <= 0)
                continue;
            const QString folder = serverPath + QLatin1Char('/') + name;
            const std::optional<LoginFileLine> line = readLoginFile(folder);
            if (line)
                found.append({login, line->password, server, line->url, folder});
        }
    }
    return found;
}
