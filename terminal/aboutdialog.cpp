#include "aboutdialog.h"
#include "ui_aboutdialog.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QUrl>

namespace {
constexpr qreal kBaseDotsPerInch = 96.0;
constexpr qreal kScreenShare = 0.8;
const QSize kMinimumSize(700, 410);

QString link(const char *url, const QString &text)
{
    return QStringLiteral("<a href=\"%1\"><span style=\"text-decoration: underline; color:#0000ff;\">%2</span></a>")
        .arg(QLatin1String(url), text.toHtmlEscaped());
}
} // namespace

AboutDialog::AboutDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui_AboutDialog)
{
    ui->setupUi(this);
    ui->websiteLabel->setText(link(kWebsiteUrl, QUrl(QLatin1String(kWebsiteUrl)).host()));
    ui->licenseLabel->setText(link(kLicenseUrl, tr("End-user license agreement")));

    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    fitToScreen(QGuiApplication::primaryScreen());
    // Set after the fitting: the last size rule.
    setMinimumSize(kMinimumSize);
}

AboutDialog::~AboutDialog()
{
    delete ui;
}

void AboutDialog::fitToScreen(const QScreen *screen)
{
    // A start without any screen keeps the form's size and fonts.
    if (!screen)
        return;
    fitToScreen(screen->availableSize(), screen->logicalDotsPerInch());
}

void AboutDialog::fitToScreen(const QSize &availableSize, qreal logicalDotsPerInch)
{
    setMaximumSize(int(availableSize.width() * kScreenShare), int(availableSize.height() * kScreenShare));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    const qreal scale = logicalDotsPerInch > 0 ? logicalDotsPerInch / kBaseDotsPerInch : 1.0;
    QList<QWidget *> widgets = findChildren<QWidget *>();
    widgets.prepend(this);
    // Every size is taken before any is set: a widget that inherits its font
    // would otherwise be divided once more for each ancestor already done.
    QHash<QWidget *, qreal> pointSizes;
    for (QWidget *widget : qAsConst(widgets))
        pointSizes.insert(widget, widget->font().pointSizeF());
    for (QWidget *widget : qAsConst(widgets)) {
        const qreal pointSize = pointSizes.value(widget);
        if (pointSize > 0) { // a font given in pixels has no point size
            QFont font = widget->font();
            font.setPointSizeF(pointSize / scale);
            widget->setFont(font);
        }
        if (widget != this)
            widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

    if (layout())
        layout()->setSizeConstraint(QLayout::SetMaximumSize);
}

void AboutDialog::on_iosButton_clicked()
{
    QDesktopServices::openUrl(QUrl(QLatin1String(kIosStoreUrl)));
}

void AboutDialog::on_androidButton_clicked()
{
    QDesktopServices::openUrl(QUrl(QLatin1String(kAndroidStoreUrl)));
}
