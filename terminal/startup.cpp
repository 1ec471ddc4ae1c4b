#include "startup.h"

#include <QApplication>
#include <QDir>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <csignal>

namespace {
constexpr qreal kBaseDpi = 96.0;
constexpr qreal kPointSize = 10.0;
constexpr qreal kPointsPerInch = 72.0;

void scaleOne(QWidget *widget, qreal scale)
{
    QFont font = widget->font();
    font.setPointSizeF(kPointSize);
    widget->setFont(font);
    widget->resize(int(widget->width() / scale), int(widget->height() / scale));
}
} // namespace

qreal screenDpiScale()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen || screen->logicalDotsPerInch() <= 0)
        return 1.0;
    return screen->logicalDotsPerInch() / kBaseDpi;
}

qreal prepareApplication()
{
#ifdef SIGXFSZ
    // Under a file size limit the system would end the process at the first
    // write past it, before the file writer could keep the old file and say
    // so: ignored, the write fails as on a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    const qreal scale = screenDpiScale();
    QFont font = QApplication::font();
    font.setPointSizeF(kPointSize);
    QApplication::setFont(font);
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    return scale;
}

void scaleWidgetFonts(QWidget *widget, qreal scale)
{
    if (!widget || scale <= 0)
        return;
    scaleOne(widget, scale);
    for (QWidget *child : widget->findChildren<QWidget *>())
        scaleOne(child, scale);
}

qreal fontScale(const QWidget *widget)
{
    const QFont font = widget->font();
    const qreal pixels =
        font.pointSizeF() > 0 ? font.pointSizeF() * widget->logicalDpiY() / kPointsPerInch : font.pixelSize();
    return qMax<qreal>(1.0, pixels / (kPointSize * kBaseDpi / kPointsPerInch));
}
