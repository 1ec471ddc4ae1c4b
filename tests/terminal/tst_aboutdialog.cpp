/*
 * Tests AboutDialog: its labels, fonts and buttons, its title bar flags, how fitToScreen caps its
 * size and scales each font by 96 over the dpi, how the minimum size outranks that cap, and that
 * its store buttons and links hand their URLs to the desktop. BrowserStandIn registers as the
 * https URL handler, so a click is recorded rather than opening a browser, and pointSizes
 * snapshots each named widget's font size for before-and-after comparison.
 */
#include "aboutdialog.h"

#include <QDesktopServices>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>
#include <QtTest>

namespace {

// Takes the place of the system browser for "https" links.
class BrowserStandIn : public QObject
{
    Q_OBJECT
public:
    // The slot is registered by name; while this object lives, each https URL that
    // QDesktopServices opens lands in open.
    BrowserStandIn() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    // Removing the handler keeps later tests from calling into a destroyed object.
    ~BrowserStandIn() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened.append(url); }
};

QMap<QString, qreal> pointSizes(QWidget &dialog)
{
    QMap<QString, qreal> sizes;
    // The dialog's own font is kept under its object name too.
    sizes.insert(dialog.objectName(), dialog.font().pointSizeF());
    const QList<QWidget *> children = dialog.findChildren<QWidget *>();
    for (QWidget *child : children) {
        // Unnamed widgets are skipped, so only named ones are compared.
        if (!child->objectName().isEmpty())
            sizes.insert(child->objectName(), child->font().pointSizeF());
    }
    return sizes;
}

} // namespace

class TestAboutDialog : public QObject
{
    Q_OBJECT

private slots:
    void formShowsNameVersionDateAndStatement();
    void titleBarHasNoContextHelpButton();
    void fittingCapsTheSizeAndBringsEveryFontBackTo96Dpi_data();
    void fittingCapsTheSizeAndBringsEveryFontBackTo96Dpi();
    void theMinimumSizeIsTheLastRule();
    void aStartWithoutAScreenChangesNothing();
    void storeButtonsOpenTheirPagesInTheBrowser();
    void websiteAndLicenceLinksOpenInTheBrowser_data();
    void websiteAndLicenceLinksOpenInTheBrowser();
};

void TestAboutDialog::formShowsNameVersionDateAndStatement()
{
    AboutDialog dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("AboutDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("About"));

    struct Expected
    {
        const char *name;
        const char *text;
        int pointSize; // 0: the dialog's own
        bool bold;
    };
    const Expected labels[] = {
        {"titleLabel", "Quolbin", 16, true},
        {"versionLabel", "Version 1.1.38", 14, false},
        {"buildDateLabel", "Last Updated: 17 March 2025", 12, false},
        {"infoLabel",
         "<html><head/><body><p>Quolbin is only a (Fintech) software technology, We do not offer "
         "Financial Brokerage.</p></body></html>",
         0, false},
    };
    for (const Expected &e : labels) {
        const QLabel *label = dialog.findChild<QLabel *>(QLatin1String(e.name));
        QVERIFY2(label, e.name);
        QCOMPARE(label->text(), QString::fromUtf8(e.text));
        // A label with point size 0 has only its text checked, not its font.
        if (e.pointSize) {
            QCOMPARE(label->font().family(), QStringLiteral("MS Reference Sans Serif"));
            QCOMPARE(label->font().pointSize(), e.pointSize);
            QCOMPARE(label->font().bold(), e.bold);
        }
    }
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("infoLabel"))->alignment(), Qt::AlignCenter);

    const QLabel *logo = dialog.findChild<QLabel *>(QStringLiteral("logoLabel"));
    QVERIFY(logo);
    // A contains test, so other attributes may follow the height.
    QVERIFY(logo->text().contains(QLatin1String("<img src=\":/icon/brovane.ico\" width=\"40\" height=\"40\"")));
    QCOMPARE(logo->minimumSize(), QSize(40, 40));
    QCOMPARE(logo->maximumSize(), QSize(40, 40));

    const QFrame *line = dialog.findChild<QFrame *>(QStringLiteral("line"));
    QVERIFY(line);
    QCOMPARE(line->frameShape(), QFrame::HLine);
    QCOMPARE(line->frameShadow(), QFrame::Sunken);

    for (const char *name : {"iosButton", "androidButton"}) {
        const QPushButton *button = dialog.findChild<QPushButton *>(QLatin1String(name));
        QVERIFY2(button, name);
        QCOMPARE(button->minimumSize(), QSize(60, 25));
        QCOMPARE(button->font().pointSize(), 8);
    }
    QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("iosButton"))->text(), QStringLiteral("iOS"));
    QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("androidButton"))->text(), QStringLiteral("Android"));
}

void TestAboutDialog::titleBarHasNoContextHelpButton()
{
    AboutDialog dialog;
    QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
}

void TestAboutDialog::fittingCapsTheSizeAndBringsEveryFontBackTo96Dpi_data()
{
    QTest::addColumn<QSize>("available");
    QTest::addColumn<qreal>("dpi");
    QTest::addColumn<QSize>("maximum");

    // The cap is 80% of the available size at any dpi: 1920 * 0.8 = 1536 and 1040 * 0.8 = 832.
    QTest::newRow("full HD at 96 dpi") << QSize(1920, 1040) << 96.0 << QSize(1536, 832);
    // A higher dpi changes only the fonts, not the cap.
    QTest::newRow("full HD at 144 dpi: two thirds") << QSize(1920, 1040) << 144.0 << QSize(1536, 832);
    // 1366 * 0.8 = 1092.8 truncates to 1092, and 705 * 0.8 = 564.
    QTest::newRow("fractions of a pixel are dropped") << QSize(1366, 705) << 120.0 << QSize(1092, 564);
}

void TestAboutDialog::fittingCapsTheSizeAndBringsEveryFontBackTo96Dpi()
{
    QFETCH(QSize, available);
    QFETCH(qreal, dpi);
    QFETCH(QSize, maximum);

    AboutDialog dialog;
    // Widgets that inherit their font, one inside the other.
    auto *panel = new QWidget(&dialog);
    panel->setObjectName(QStringLiteral("panel"));
    // The label inherits its font through panel, so a font scaled once per ancestor would show up
    // here.
    auto *nested = new QLabel(panel);
    nested->setObjectName(QStringLiteral("nested"));
    const QMap<QString, qreal> before = pointSizes(dialog);
    dialog.fitToScreen(available, dpi);

    QCOMPARE(dialog.maximumSize(), maximum);
    QCOMPARE(dialog.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(dialog.sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(dialog.layout()->sizeConstraint(), QLayout::SetMaximumSize);

    // Each font once, whether set on the widget or inherited from the dialog.
    const QMap<QString, qreal> after = pointSizes(dialog);
    QCOMPARE(after.keys(), before.keys());
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QVERIFY2(qFuzzyCompare(after.value(it.key()), it.value() * 96.0 / dpi), qPrintable(it.key()));
    for (QWidget *child : dialog.findChildren<QWidget *>()) {
        QCOMPARE(child->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(child->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    }
}

void TestAboutDialog::theMinimumSizeIsTheLastRule()
{
    AboutDialog dialog;
    const QScreen *screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    // Built the same way as the rows above, truncating 80% of the primary screen's available size.
    const QSize cap(int(screen->availableSize().width() * 0.8), int(screen->availableSize().height() * 0.8));
    QCOMPARE(dialog.maximumSize(), cap);
    QCOMPARE(dialog.minimumSize(), QSize(700, 410));

    // The offscreen screen is small: where the two clash the minimum wins.
    QVERIFY(cap.width() < 700);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Though the minimum exceeds the cap, the shown dialog keeps at least its minimum size.
    QVERIFY(dialog.width() >= 700 && dialog.height() >= 410);
}

void TestAboutDialog::aStartWithoutAScreenChangesNothing()
{
    AboutDialog dialog;
    // The cap is lifted first, so any cap fitToScreen set would show.
    dialog.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QMap<QString, qreal> before = pointSizes(dialog);
    // With no screen, neither the cap nor any font may change.
    dialog.fitToScreen(nullptr);
    QCOMPARE(dialog.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    QCOMPARE(pointSizes(dialog), before);
}

void TestAboutDialog::storeButtonsOpenTheirPagesInTheBrowser()
{
    BrowserStandIn browser;
    AboutDialog dialog;
    // Clicked in this order, so the URLs are expected in this order.
    dialog.findChild<QPushButton *>(QStringLiteral("iosButton"))->click();
    dialog.findChild<QPushButton *>(QStringLiteral("androidButton"))->click();
    const QList<QUrl> expected{QUrl(QLatin1String(AboutDialog::kIosStoreUrl)),
                               QUrl(QLatin1String(AboutDialog::kAndroidStoreUrl))};
    QCOMPARE(browser.opened, expected);
}

void TestAboutDialog::websiteAndLicenceLinksOpenInTheBrowser_data()
{
    QTest::addColumn<QString>("labelName");
    QTest::addColumn<QString>("visibleText");
    QTest::addColumn<QUrl>("url");

    QTest::newRow("web site, shown by its host name")
        << "websiteLabel" << "quolbin.example" << QUrl(QLatin1String(AboutDialog::kWebsiteUrl));
    QTest::newRow("licence page") << "licenseLabel" << "End-user license agreement"
                                  << QUrl(QLatin1String(AboutDialog::kLicenseUrl));
}

void TestAboutDialog::websiteAndLicenceLinksOpenInTheBrowser()
{
    QFETCH(QString, labelName);
    QFETCH(QString, visibleText);
    QFETCH(QUrl, url);

    // Checks the data itself: the licence row must point at that path; other rows pass.
    QVERIFY(url.path().endsWith(QLatin1String("/end-user-license-agreement-desktop"))
            || labelName != QLatin1String("licenseLabel"));

    BrowserStandIn browser;
    AboutDialog dialog;
    // Shown and exposed, so the label is laid out and the mouse click lands on its link.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QLabel *label = dialog.findChild<QLabel *>(labelName);
    QVERIFY(label);
    QVERIFY(label->openExternalLinks());
    QCOMPARE(label->alignment(), Qt::AlignCenter);

    QTextDocument shown;
    // The label's HTML rendered as plain text is what the user reads, tags stripped.
    shown.setHtml(label->text());
    QCOMPARE(shown.toPlainText(), visibleText);

    // The link fills the middle of its centred label.
    QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, label->rect().center());
    // Exactly one URL opened, the expected one.
    QCOMPARE(browser.opened, QList<QUrl>{url});
}

// QTEST_MAIN creates the application object that widgets need before running each test slot.
QTEST_MAIN(TestAboutDialog)
#include "tst_aboutdialog.moc"
