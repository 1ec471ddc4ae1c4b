#ifndef ABOUTDIALOG_H
#define ABOUTDIALOG_H

#include <QDialog>
#include <QSize>

class QScreen;
class Ui_AboutDialog;

// The product's name, version and links, and the way to its mobile apps.
class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr const char kWebsiteUrl[] = "https://quolbin.example/";
    static constexpr const char kLicenseUrl[] =
        "https://quolbin.example/end-user-license-agreement-desktop";
    static constexpr const char kIosStoreUrl[] = "https://quolbin.example/app/ios";
    static constexpr const char kAndroidStoreUrl[] = "https://quolbin.example/app/android";

    explicit AboutDialog(QWidget *parent = nullptr);
    ~AboutDialog() override;

    // At most 80 % of the screen's free area, fonts brought back to their
    // size at 96 dots per inch. Nothing is fitted without a screen.
    void fitToScreen(const QScreen *screen);
    void fitToScreen(const QSize &availableSize, qreal logicalDotsPerInch);

private slots:
    void on_iosButton_clicked();
    void on_androidButton_clicked();

private:
    Ui_AboutDialog *ui = nullptr;
};

#endif // ABOUTDIALOG_H
