#include "chartsettingsfile.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

#include <cstring>

namespace ChartSettingsFile {

namespace {

// The least bytes one entry of each section takes, so that a count is checked
// against the bytes left before anything is allocated for it.
constexpr int kMinColorBytes = 4;                    // an empty string
constexpr int kMinObjectBytes = 4 + 8 + 4 + 8 + 4;   // x1, y1, x2, y2, an empty name
constexpr int kTagBytes = 8;
constexpr quint32 kNullString = 0xffffffffu;

// Reads the stream's values from bytes that are not trusted: every read says
// whether the bytes were there.
class Reader
{
public:
    explicit Reader(const QByteArray &bytes)
        : m_data(reinterpret_cast<const uchar *>(bytes.constData()))
        , m_left(bytes.size())
    {
    }

    bool int32(qint32 *value)
    {
        if (m_left < 4)
            return false;
        *value = qFromBigEndian<qint32>(m_data);
        skip(4);
        return true;
    }

    bool real(double *value)
    {
        if (m_left < 8)
            return false;
        const quint64 bits = qFromBigEndian<quint64>(m_data);
        std::memcpy(value, &bits, sizeof *value);
        skip(8);
        return true;
    }

    bool string(QString *value)
    {
        if (m_left < 4)
            return false;
        const quint32 length = qFromBigEndian<quint32>(m_data);
        skip(4);
        if (length == kNullString) {
            *value = QString();
            return true;
        }
        if (length % 2 != 0 || length > quint32(m_left))
            return false;
        const int units = int(length / 2);
        QString text(units, Qt::Uninitialized);
        for (int i = 0; i < units; ++i)
            text[i] = QChar(qFromBigEndian<quint16>(m_data + 2 * i));
        skip(int(length));
        *value = text;
        return true;
    }

    // A count of entries that each take at least `minBytes`.
    bool count(int minBytes, int *value)
    {
        qint32 n = 0;
        if (!int32(&n) || n < 0 || qint64(n) * minBytes > m_left)
            return false;
        *value = n;
        return true;
    }

private:
    void skip(int bytes)
    {
        m_data += bytes;
        m_left -= bytes;
    }

    const uchar *m_data;
    int m_left;
};

} // namespace

QString fileName(const QString &symbol, int period)
{
    // One pass: a symbol holding "%1" must not take the period's place.
    return QStringLiteral("%1_%2.csf").arg(symbol, QString::number(period));
}

QByteArray encode(const ChartSettings &settings)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint32(settings.colors.size());
    for (const QColor &color : settings.colors)
        out << color.name(QColor::HexArgb);
    out << qint32(settings.objects.size());
    for (const ChartObject &object : settings.objects)
        out << qint32(object.x1) << object.y1 << qint32(object.x2) << object.y2 << object.name;
    out << qint32(settings.tags.size());
    for (double tag : settings.tags)
        out << tag;
    return bytes;
}

bool decode(const QByteArray &bytes, ChartSettings *settings)
{
    Reader in(bytes);
    ChartSettings read;

    int colors = 0;
    if (!in.count(kMinColorBytes, &colors))
        return false;
    read.colors.reserve(colors);
    for (int i = 0; i < colors; ++i) {
        QString name;
        if (!in.string(&name))
            return false;
        QColor color;
        color.setNamedColor(name);
        read.colors.append(color);
    }

    int objects = 0;
    if (!in.count(kMinObjectBytes, &objects))
        return false;
    read.objects.reserve(objects);
    for (int i = 0; i < objects; ++i) {
        ChartObject object;
        qint32 x1 = 0;
        qint32 x2 = 0;
        if (!in.int32(&x1) || !in.real(&object.y1) || !in.int32(&x2) || !in.real(&object.y2)
            || !in.string(&object.name))
            return false;
        object.x1 = x1;
        object.x2 = x2;
        read.objects.append(object);
    }

    int tags = 0;
    if (!in.count(kTagBytes, &tags))
        return false;
    read.tags.reserve(tags);
    for (int i = 0; i < tags; ++i) {
        double tag = 0;
        if (!in.real(&tag))
            return false;
        read.tags.append(tag);
    }

    *settings = read;
    return true;
}

} // namespace ChartSettingsFile
