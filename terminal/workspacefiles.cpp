/*
 * Reads and writes the account and workspace files kept under the configuration root, and judges
 * saved window bytes before Qt may read them. A login file holds one line, login;password;url,
 * which writeLoginFile joins and parseLoginFileLine splits again; scanSavedLogins walks
 * root/server/login folders and collects each login whose file opens. Symbol and chart lists are
 * parsed from raw bytes, and the charts are bounded in count and in period. WindowStateReader
 * walks a main-window state stream section by section, refusing unknown markers, counts larger
 * than the bytes left, extents past kMaxSide and docks the window lacks, and isRestorableGeometry
 * does the same for geometry bytes.
 */
#include "workspacefiles.h"

#include "chartperiod.h"
#include "configroot.h"
#include "filewriter.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTextStream>

namespace {
const QLatin1Char kFieldSeparator(';');
const QLatin1String kLoginFileName("login");
// Only a line of exactly seven fields has its seventh read as the period; a line of six fields is
// kept without one.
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
    // The first field is the login and is dropped, the last is the url, and all the fields between
    // are joined again as the password, so a password holding ';' survives: "5;a;b;u" gives
    // password "a;b" and url "u". Fewer than three fields give a default line.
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
    // Only the first line is read. A missing or unreadable file gives nullopt, while a file that
    // opens but parses badly still gives a default line.
    return parseLoginFileLine(QTextStream(&file).readLine());
}

bool writeLoginFile(const QString &folder, qint64 login, const QString &password, const QString &url)
{
    // The line has no trailing newline, and the password is written unescaped, which the join in
    // parseLoginFileLine undoes.
    const QString line = QString::number(login) + kFieldSeparator + password + kFieldSeparator + url;
    return FileWriter::replace(folder + QLatin1Char('/') + kLoginFileName, line.toUtf8(), FileWriter::Access::OwnerOnly);
}

std::optional<QByteArray> readWorkspaceFile(const QString &path, qint64 maxBytes, bool *truncated)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // At most maxBytes are read, so an oversized file yields its beginning rather than failing,
    // and truncated, when not null, says whether more remained.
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
    // The loop runs one index past the end so that the last word is closed by the same branch as a
    // space. For " EURUSD  GBPUSD" the words start at 1 and 9 and are closed at 7 and at 15, the
    // end, which gives two symbols; empty or all-space text gives none.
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
    // The value is read as a base-10 whole number and clamped into 1..kMonthly: "0" or "-5" gives
    // 1, a value at or above kMonthly gives kMonthly, and anything between stays as it is.
    const qint64 period = field.toLongLong(&ok, 10);
    if (!ok) {
        // Digits beyond 64 bits are still a period beyond the monthly one.
        bool digits = !field.isEmpty();
        for (const QChar c : field)
            digits = digits && c.isDigit() && c.unicode() < 0x80;
        // Anything else, such as "", "15m" or non-ASCII digits, falls back to 1.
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
    // Lines end at '\n' or at the end of the text, and one trailing '\r' is dropped, so both kinds
    // of line end parse alike.
    while (start < text.size()) {
        int end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        int length = end - start;
        if (length > 0 && text.at(start + length - 1) == '\r')
            --length;
        const QStringList fields = QString::fromUtf8(text.constData() + start, length).split(QLatin1Char(','));
        start = end + 1;
        // A line with fewer than six fields, an empty symbol or a symbol already kept is dropped
        // silently; only good lines past kMaxRestoredCharts count as skipped.
        if (fields.size() < kMinimumChartFields || fields.at(0).isEmpty() || symbols.contains(fields.at(0)))
            continue;
        if (saved.charts.size() == kMaxRestoredCharts) {
            ++saved.skipped;
            continue;
        }
        // A symbol is recorded only once its chart is kept, so a repeat of a skipped chart adds to
        // skipped again.
        symbols.insert(fields.at(0));
        SavedChart chart;
        chart.symbol = fields.at(0);
        // Only exactly "1" sets oneClick, and fields 2 to 5 are not read.
        chart.oneClick = fields.at(1) == QLatin1String("1");
        if (fields.size() == kChartFields)
            chart.period = parseSavedPeriod(fields.at(6));
        saved.charts.append(chart);
    }
    return saved;
}

namespace {

// The markers of Qt 5's main-window state (stable since Qt 4.5).
constexpr int kVersionMarker = 0xff;
constexpr uchar kToolBarStateMarker = 0xfe;
// kToolBarStateMarkerEx and kSequenceMarker share one value, but one is read as a section byte and
// the other as an item byte, so they never meet.
constexpr uchar kToolBarStateMarkerEx = 0xfc;
constexpr uchar kDockWidgetStateMarker = 0xfd;
constexpr uchar kFloatingDockWidgetTabMarker = 0xf9;
constexpr uchar kSequenceMarker = 0xfc;
constexpr uchar kTabMarker = 0xfa;
constexpr uchar kWidgetMarker = 0xfb;
constexpr uchar kFloatingFlag = 0x02;
// Area indices run from 0 to 3, and nested sequences may go no deeper than kMaxDockNesting, which
// bounds the recursion of dockArea.
constexpr int kDockAreas = 4;
constexpr int kMaxDockNesting = 16;
// Qt takes the saved sizes unchecked: a dock sized from a damaged one, once
// floating, asks for a backing store of gigabytes. No screen is wider or
// higher; -1 stands for a size not set.
constexpr qint32 kMaxSide = 16384;

bool isExtent(qint32 pixels)
{
    // -1 is allowed, so an unset size passes.
    return pixels >= -1 && pixels <= kMaxSide;
}

bool isFloatingSize(qint32 width, qint32 height)
{
    // A floating rectangle needs a real size: -1 is refused here.
    return width >= 0 && width <= kMaxSide && height >= 0 && height <= kMaxSide;
}

// Reads a state only to judge it, following the layout Qt writes, and keeps no result. The taken
// set makes one reader good for one check.
class WindowStateReader
{
public:
    WindowStateReader(const QByteArray &bytes, const QStringList &dockNames)
        : in(bytes)
        , docks(dockNames)
    {
    }

    bool read(int version)
    {
        qint32 marker = 0;
        qint32 saved = 0;
        // The stream must open with kVersionMarker and then the caller's version; anything else
        // refuses the state.
        if (!(in >> marker >> saved) || marker != kVersionMarker || saved != version)
            return false;
        // Sections may come in any order and number until the bytes end, and one unknown section
        // byte refuses the whole state.
        while (!in.atEnd()) {
            uchar section = 0;
            if (!(in >> section))
                return false;
            if (section == kToolBarStateMarker || section == kToolBarStateMarkerEx) {
                if (!toolBars(section == kToolBarStateMarkerEx))
                    return false;
            } else if (section == kDockWidgetStateMarker) {
                if (!dockAreas())
                    return false;
            } else if (section == kFloatingDockWidgetTabMarker) {
                // A floating tab group is its rectangle followed by one dock tree at depth 0.
                qint32 rect[4];
                if (!(in >> rect[0] >> rect[1] >> rect[2] >> rect[3]) || !isFloatingSize(rect[2], rect[3])
                    || !dockArea(0))
                    return false;
            } else {
                return false;
            }
        }
        return true;
    }

private:
    // Wraps QDataStream so reads can be chained and the stream's status tells success. After a
    // short read the status stays non-Ok, so one check after a chain covers every read in it.
    struct Stream
    {
        explicit Stream(const QByteArray &bytes)
            : stream(bytes)
        {
        }
        template<typename T>
        Stream &operator>>(T &value)
        {
            stream >> value;
            return *this;
        }
        explicit operator bool() const { return stream.status() == QDataStream::Ok; }
        bool atEnd() const { return stream.atEnd(); }
        // These are the bytes left in the buffer, against which count bounds each entry count.
        qint64 left() const { return stream.device()->bytesAvailable(); }
        QDataStream stream;
    };

    // A count of entries that take at least `minBytes` each.
    bool count(qint32 *n, int minBytes)
    {
        // A count that the remaining bytes could not hold is refused before any loop runs: a
        // million items of 17 bytes need 17,000,000 bytes, so a 1 KB state fails at once. The
        // product is taken in 64 bits so it cannot overflow.
        return (in >> *n) && *n >= 0 && qint64(*n) * minBytes <= in.left();
    }

    bool toolBars(bool extended)
    {
        qint32 lines = 0;
        // Each tool bar line takes at least its area and its item count, 8 bytes.
        if (!count(&lines, 8))
            return false;
        for (qint32 line = 0; line < lines; ++line) {
            qint32 area = 0;
            qint32 items = 0;
            // An item is at least a 4-byte string length, the shown byte and 12 or 16 bytes of
            // numbers, which makes 17 bytes plain or 21 bytes extended.
            if (!(in >> area) || area < 0 || area >= kDockAreas || !count(&items, extended ? 21 : 17))
                return false;
            for (qint32 i = 0; i < items; ++i) {
                QString name;
                uchar shown = 0;
                qint32 numbers[4] = {};
                if (!(in >> name >> shown >> numbers[0] >> numbers[1] >> numbers[2]))
                    return false;
                if (extended && !(in >> numbers[3]))
                    return false;
                if (!isExtent(numbers[0]) || !isExtent(numbers[1]))
                    return false;
                // A floating tool bar packs its rectangle into the last two
                // numbers: the lowest bit floating, 15 bits of width from bit
                // 17 of the first, 16 bits of height from bit 16 of the second.
                if (extended && (numbers[2] & 1)
                    && !isFloatingSize((quint32(numbers[2]) >> 17) & 0x7fff, (quint32(numbers[3]) >> 16) & 0xffff))
                    return false;
            }
        }
        return true;
    }

    bool dockAreas()
    {
        qint32 areas = 0;
        // Each area entry takes at least area, width and height, 12 bytes, and is followed by its
        // dock tree.
        if (!count(&areas, 12))
            return false;
        for (qint32 i = 0; i < areas; ++i) {
            qint32 area = 0;
            qint32 width = 0;
            qint32 height = 0;
            if (!(in >> area >> width >> height) || area < 0 || area >= kDockAreas || !isExtent(width)
                || !isExtent(height) || !dockArea(0))
                return false;
        }
        qint32 central[2];
        qint32 corners[4];
        // After the areas come the central size, which is judged, and four corner values, which
        // are read but not judged.
        return (in >> central[0] >> central[1] >> corners[0] >> corners[1] >> corners[2] >> corners[3])
            && isExtent(central[0]) && isExtent(central[1]);
    }

    bool dockArea(int depth)
    {
        // Depth grows only through nested sequence items.
        if (depth > kMaxDockNesting)
            return false;
        uchar marker = 0;
        if (!(in >> marker) || (marker != kTabMarker && marker != kSequenceMarker))
            return false;
        qint32 tab = 0;
        // Only a tab group carries the index of its current tab.
        if (marker == kTabMarker && !(in >> tab))
            return false;
        uchar orientation = 0;
        qint32 items = 0;
        // 17 bytes is the smallest item: a sequence's kind byte and its four numbers.
        if (!(in >> orientation) || !count(&items, 17))
            return false;
        for (qint32 i = 0; i < items; ++i) {
            uchar kind = 0;
            qint32 numbers[4];
            if (!(in >> kind))
                return false;
            if (kind == kWidgetMarker) {
                QString name;
                uchar flags = 0;
                if (!(in >> name >> flags))
                    return false;
                // A dock the window lacks would be kept as a place holder,
                // which Qt never frees while it checks a state.
                if (!name.isEmpty() && (!docks.contains(name) || taken.contains(name)))
                    return false;
                // An empty name is not matched and may repeat. Each named dock may appear once in
                // the whole state, since taken spans every section.
                taken.insert(name);
                if (!(in >> numbers[0] >> numbers[1] >> numbers[2] >> numbers[3]))
                    return false;
                // Floating: its rectangle; docked: its place and size in the row.
                if ((flags & kFloatingFlag) ? !isFloatingSize(numbers[2], numbers[3])
                                            : !isExtent(numbers[0]) || !isExtent(numbers[1]))
                    return false;
            } else if (kind == kSequenceMarker) {
                // A nested sequence is its place and size, followed by a whole area read one level
                // deeper.
                if (!(in >> numbers[0] >> numbers[1] >> numbers[2] >> numbers[3]) || !isExtent(numbers[0])
                    || !isExtent(numbers[1]) || !dockArea(depth + 1))
                    return false;
            } else {
                return false;
            }
        }
        return true;
    }

    Stream in;
    const QStringList docks;
    // These are the dock names already placed by this state.
    QSet<QString> taken;
};

} // namespace

bool isRestorableWindowState(const QByteArray &state, int version, const QStringList &dockNames)
{
    // A new reader on each call, so taken starts empty.
    return WindowStateReader(state, dockNames).read(version);
}

bool isRestorableGeometry(const QByteArray &geometry)
{
    // QWidget::saveGeometry: magic, version, then rectangles as left, top,
    // right, bottom; version 2 adds the screen width, version 3 one more
    // rectangle. What follows the rectangles is Qt's to judge.
    QDataStream in(geometry);
    in.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0;
    quint16 minor = 0;
    in >> magic >> major >> minor;
    // Only majors 1 to 3 are taken, and the minor is not checked.
    if (in.status() != QDataStream::Ok || magic != 0x1D9D0CB || major < 1 || major > 3)
        return false;
    const auto saneRect = [&in] {
        qint32 left = 0, top = 0, right = 0, bottom = 0;
        in >> left >> top >> right >> bottom;
        // The edges are inclusive and taken in 64 bits: left 0 and right 1919 give 1920, edges far
        // apart cannot overflow, and right one less than left gives width 0, which passes.
        const qint64 width = qint64(right) - left + 1;
        const qint64 height = qint64(bottom) - top + 1;
        return in.status() == QDataStream::Ok && width >= 0 && width <= kMaxSide && height >= 0
            && height <= kMaxSide;
    };
    if (!saneRect() || !saneRect())
        return false;
    // Versions 1 and 2 end the check after two rectangles, whatever follows.
    if (major < 3)
        return true;
    qint32 screen = 0;
    quint8 maximized = 0;
    quint8 fullScreen = 0;
    qint32 screenWidth = 0;
    in >> screen >> maximized >> fullScreen >> screenWidth;
    // Screen, flags and screen width are skipped unjudged; a read past the end leaves the status
    // non-Ok and fails this rectangle.
    return saneRect();
}

QString accountFolderPath(const QString &serverName, qint64 login)
{
    // The server name goes into the path as given and is not checked here.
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
            // Only folders named by a positive base-10 number are logins: "0", "-3" and "abc" are
            // passed over.
            if (!ok || login <= 0)
                continue;
            const QString folder = serverPath + QLatin1Char('/') + name;
            const std::optional<LoginFileLine> line = readLoginFile(folder);
            // A folder whose login file does not open is left out, while a line that parses badly
            // is still listed as a default line.
            if (line)
                found.append({login, line->password, server, line->url, folder});
        }
    }
    return found;
}
