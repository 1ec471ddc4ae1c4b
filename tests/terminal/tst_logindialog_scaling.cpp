#include "logindialog.h"

#include "formtesthelpers.h"
#include "startup.h"
#include "terminalfixture.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QtTest>

namespace {

// Where a widget cuts its text ("saveCheckBox "Save Password" needs 231 x 27,
// has 120 x 27"); empty when it shows it whole.
QString cutOf(const QWidget *widget, const QString &text, const QSize &needed, const QRect &room)
{
    if (needed.width() <= room.width() && needed.height() <= room.height())
        return QString();
    return QStringLiteral("%1 \"%2\" needs %3 x %4, has %5 x %6")
        .arg(widget->objectName(), text)
        .arg(needed.width())
        .arg(needed.height())
        .arg(room.width())
        .arg(room.height());
}

// The style draws a check box's or a button's text in its contents, beside
// the indicator or within the bevel's margins.
QString cutOf(const QAbstractButton *button, QStyle::SubElement contents)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QRect room = button->style()->subElementRect(contents, &option, button);
    const QSize needed = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
    return cutOf(button, button->text(), needed, room);
}

QString cutOf(const QLabel *label)
{
    const QRect room = label->contentsRect().marginsRemoved(
        QMargins(label->margin(), label->margin(), label->margin(), label->margin()));
    const int flags = label->wordWrap() ? Qt::TextWordWrap : 0;
    const QSize needed =
        label->fontMetrics().boundingRect(QRect(0, 0, room.width(), QWIDGETSIZE_MAX), flags, label->text()).size();
    return cutOf(label, label->text(), needed, room);
}

// Every text of the dialog that is cut, once it is laid out.
QStringList cutTexts(const LoginDialog *dialog)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QStringList cut;
    const auto add = [&](const QString &problem) {
        if (!problem.isEmpty())
            cut.append(problem);
    };
    for (const QLabel *label : dialog->findChildren<QLabel *>()) {
        // The user icon has no text.
        if (!label->text().isEmpty())
            add(cutOf(label));
    }
    for (const QCheckBox *box : dialog->findChildren<QCheckBox *>())
        add(cutOf(box, QStyle::SE_CheckBoxContents));
    for (const QPushButton *button : dialog->findChildren<QPushButton *>())
        add(cutOf(button, QStyle::SE_PushButtonContents));
    return cut;
}

} // namespace

// The login dialog on a desktop whose fonts are larger than 96 DPI (the test
// runs at 96, 144 and 192), after the program's start-up scaling of the
// window's widgets: every label, check box and button shows its text whole,
// and the dialog stays within the screen.
class tst_LoginDialogScaling : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // No broker list answers there: the dialog lists no servers.
        qputenv("QUOLBIN_BROKER_HOST", "127.0.0.138");
        scale = TestSupport::prepareApplicationInPlace();
    }
    void init() { TestSupport::resetConfigRoot(); }

    void everyTextShowsWholeWithinTheScreen()
    {
        TestSupport::TerminalFixture t;
        // As the program starts: the window built, then scaled to the screen.
        scaleWidgetFonts(t.window.get(), scale);
        QVERIFY(t.showWindow());
        QVERIFY(FormTestHelpers::clickToolBarButton(t.window.get(), QStringLiteral("actionConnect")));
        LoginDialog *dialog = t.dialog();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));

        const QStringList cut = cutTexts(dialog);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1String("; "))));
        const QSize screen = dialog->screen()->availableSize();
        QVERIFY2(dialog->width() <= screen.width() && dialog->height() <= screen.height(),
                 qPrintable(QStringLiteral("%1 x %2 on a screen of %3 x %4")
                                .arg(dialog->width())
                                .arg(dialog->height())
                                .arg(screen.width())
                                .arg(screen.height())));
    }

private:
    qreal scale = 1.0;
};

QTEST_MAIN(tst_LoginDialogScaling)
#include "tst_logindialog_scaling.moc"
