#include "new_order.h"

#include "orderdialogfixture.h"
#include "startup.h"
#include "testsupport.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QtTest>

using TestSupport::OrderDialogFixture;

namespace {

constexpr int kPendingOrder = 1;
constexpr int kSellStopLimit = 5;
constexpr int kSpecified = 2;
// QLineEdit keeps this much room on each side of its text.
constexpr int kLineEditTextMargin = 2;

// Where a box or a label cuts what it shows ("priceSpinBox "2345.67" needs
// 83 x 24, has 65 x 21"); empty when it shows it whole.
QString cutOf(QAbstractSpinBox *box)
{
    // The text is painted by the box's line edit, inside its contents.
    auto *edit = box->findChild<QLineEdit *>();
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    const QRect contents =
        edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).marginsRemoved(edit->textMargins());
    const QFontMetrics metrics(edit->font());
    const int width = metrics.horizontalAdvance(edit->text());
    const int room = contents.width() - 2 * kLineEditTextMargin;
    if (width <= room && metrics.height() <= contents.height())
        return QString();
    return QStringLiteral("%1 \"%2\" needs %3 x %4, has %5 x %6")
        .arg(box->objectName(), edit->text())
        .arg(width)
        .arg(metrics.height())
        .arg(room)
        .arg(contents.height());
}

QString cutOf(QComboBox *box)
{
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    option.frame = box->hasFrame();
    option.currentText = box->currentText();
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
    const QFontMetrics metrics(box->font());
    const int width = metrics.horizontalAdvance(box->currentText());
    if (width <= field.width() && metrics.height() <= field.height())
        return QString();
    return QStringLiteral("%1 \"%2\" needs %3 x %4, has %5 x %6")
        .arg(box->objectName(), box->currentText())
        .arg(width)
        .arg(metrics.height())
        .arg(field.width())
        .arg(field.height());
}

// A label or a button shows its text whole at its size hint, which lays the
// text out with the widget's own fonts, rich text included.
QString cutOf(QWidget *widget, const QString &text)
{
    const QSize needed = widget->sizeHint();
    if (needed.width() <= widget->width() && needed.height() <= widget->height())
        return QString();
    return QStringLiteral("%1 \"%2\" needs %3 x %4, has %5 x %6")
        .arg(widget->objectName(), text)
        .arg(needed.width())
        .arg(needed.height())
        .arg(widget->width())
        .arg(widget->height());
}

// Every text the trader reads on the dialog, cut ones listed, once the
// dialog is laid out for the rows now shown.
QStringList cutTexts(const New_Order *dialog)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QStringList cut;
    const auto add = [&](const QString &problem) {
        if (!problem.isEmpty())
            cut.append(problem);
    };
    for (QAbstractSpinBox *box : dialog->findChildren<QAbstractSpinBox *>()) {
        if (box->isVisible())
            add(cutOf(box));
    }
    for (QComboBox *box : dialog->findChildren<QComboBox *>()) {
        if (box->isVisible())
            add(cutOf(box));
    }
    for (QLabel *label : dialog->findChildren<QLabel *>()) {
        // The server's verdict wraps and fits itself; the icon has no text.
        if (label->isVisible() && !label->wordWrap() && !label->text().isEmpty())
            add(cutOf(label, label->text()));
    }
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (button->isVisible())
            add(cutOf(button, button->text()));
    }
    return cut;
}

} // namespace

// The order dialog on a desktop whose fonts are larger than 96 DPI (the test
// runs at 96, 144 and 192): each figure the trader reads or types shows
// whole, after the program's start-up scaling of the window's widgets.
class tst_NewOrderScaling : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qputenv("QUOLBIN_BROKER_HOST", "127.0.0.137");
        // What the program does before it builds the window, but in this
        // test's own folder.
        const QString ownFolder = QDir::currentPath();
        scale = prepareApplication();
        QDir::setCurrent(ownFolder);
        QCOMPARE(scale, QGuiApplication::primaryScreen()->logicalDotsPerInch() / 96.0);
    }
    void init() { TestSupport::resetConfigRoot(); }

    void everyFigureShowsWhole_data()
    {
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<double>("bid");
        QTest::addColumn<double>("ask");
        QTest::addColumn<QStringList>("typed"); // price, stop limit, stop loss, take profit

        QTest::newRow("5 digits") << 5 << "EURUSD" << 1.06110 << 1.06123
                                  << QStringList{ "1.06123", "1.06500", "1.05123", "1.08456" };
        QTest::newRow("3-digit yen") << 3 << "USDJPY" << 151.589 << 151.601
                                     << QStringList{ "151.601", "151.700", "150.123", "153.456" };
        QTest::newRow("long gold price") << 2 << "XAUUSD" << 2345.12 << 2345.67
                                         << QStringList{ "2345.67", "2350.25", "2299.99", "2400.50" };
    }
    void everyFigureShowsWhole()
    {
        QFETCH(int, digits);
        QFETCH(QString, symbol);
        QFETCH(double, bid);
        QFETCH(double, ask);
        QFETCH(QStringList, typed);

        OrderDialogFixture t;
        // As the program starts: the window built, then scaled to the screen.
        scaleWidgetFonts(t.window.get(), scale);
        QVERIFY(t.logIn(OrderDialogFixture::kAccount));
        QVERIFY(t.sendCatalogue({ { symbol, digits } }));
        QVERIFY(t.sendTick(OrderDialogFixture::tick(symbol, bid, ask, digits)));
        QVERIFY(t.showOnScreen());
        QVERIFY(t.openNewOrderFor(symbol));
        New_Order *dialog = t.dialog();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));

        // The market order first: prices on the buttons and above them.
        QTRY_VERIFY(t.widget<QPushButton>("buyButton")->text().contains(QString::number(ask, 'f', digits)));
        QStringList cut = cutTexts(dialog);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1String("; "))));

        // A stop limit that expires at a time of the trader's.
        QVERIFY(t.choose("orederTypeComboBox", kPendingOrder));
        QVERIFY(t.choose("pendingOrderTypeBox", kSellStopLimit));
        QVERIFY(t.choose("expTypeBox", kSpecified));
        const char *const boxes[] = { "priceSpinBox", "stopLimitPriceSpinBox", "stopLossSpinBox", "takeprofitSpinBox" };
        for (int i = 0; i < 4; ++i) {
            auto *box = t.widget<QDoubleSpinBox>(boxes[i]);
            box->setFocus();
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(box, typed.at(i));
            QCOMPARE(box->text(), typed.at(i));
        }
        auto *expiry = t.widget<QDateTimeEdit>("expDateTimeEdit");
        expiry->setDateTime(QDateTime(QDate(QDate::currentDate().year() + 1, 12, 28), QTime(23, 45)));
        QVERIFY(expiry->text().endsWith(QLatin1String(" 23:45")));
        cut = cutTexts(dialog);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1String("; "))));
    }

private:
    qreal scale = 1.0;
};

QTEST_MAIN(tst_NewOrderScaling)
#include "tst_new_order_scaling.moc"
