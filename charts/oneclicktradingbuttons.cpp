/*
 * A strip of buy and sell fields for one symbol that shows the latest prices and sends one-click
 * orders. Prices come in through setBuyPrice and setSellPrice, are kept in a PriceField, and are
 * drawn only while the strip is visible; a hidden strip marks them untimed, and the show event
 * draws and times them. Each price fills the fields and starts the style timer, whose checks
 * return the fields to plain once no price has come for the pause. A click checks read-only mode,
 * a price and a positive volume, then journals the request and emits the side's signal.
 */
#include "oneclicktradingbuttons.h"
#include "ui_oneclicktradingbuttons.h"

#include "client_terminal.h"
#include "logger.h"
#include "numberformat.h"
#include "plainmessagebox.h"
#include "symbolchartwidget.h"
#include "tradeclient.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <cmath>

namespace {

// QT_TRANSLATE_NOOP only marks the text; tr() translates it when the warning is shown.
const char *const kReadOnlyWarning =
    QT_TRANSLATE_NOOP("OneClickTradingButtons", "Trade operations restricted in Read Only Mode.");
// A step is written with four decimals before trailing zeros are dropped, so 0.01 gives "0.0100"
// and 2 decimals, and a step below 0.00005 gives 0.
constexpr int kStepDecimals = 4;
// Logical DPI divided by this is 1 on a 96-DPI screen, so such a screen leaves the size-based
// scale as it is.
constexpr double kBaseDpi = 96;
constexpr int kMinFontPoints = 8;
constexpr int kMaxFontPoints = 24;
constexpr int kBaseFontPoints = 12;
constexpr double kMaxFontScale = 1.5;

// One style sheet per label, in the order applyButtonStyle sets them.
struct FieldStyles
{
    const char *buyBack;
    const char *buyLabel;
    const char *buyPrice1;
    const char *buyPrice2;
    const char *sellBack;
    const char *sellLabel;
    const char *sellPrice1;
    const char *sellPrice2;
};

// Plain: white with a border in the side's colour (buy blue, sell red).
const FieldStyles kPlain = {
    "background-color: rgb(255,255,255);\nborder-color: rgb(0,74,173);\nborder-radius: 5px;\nborder-style: "
    "solid;\nborder-width: 2px;\n",
    "color:rgb(0, 0, 0);background: transparent;",
    "color: rgb(0, 0, 0);\nbackground: transparent;",
    "color: rgb(0, 73, 174);\nbackground: transparent;",
    "background-color: rgb(255,255,255);\nborder-color: rgb(255, 50, 50);\nborder-radius: 5px;\nborder-style: "
    "solid;\nborder-width: 2px;\n",
    "color:rgb(0, 0, 0);background: transparent;",
    "color: rgb(0, 0, 0);\nbackground: transparent;",
    "color: rgb(255, 50, 50);\nbackground: transparent;",
};

// Filled: the side's colour with white texts.
const FieldStyles kFilled = {
    "background-color: rgb(0,74,173);\nborder-color: rgb(0,74,173);\nborder-radius: 5px;\nborder-style: "
    "solid;\nborder-width: 2px;\n",
    "color:rgb(255, 255, 255);background: transparent;",
    "color: rgb(255, 255, 255);\nbackground-color: rgb(0,74,173);",
    "color: rgb(255, 255, 255);\nbackground-color: rgb(0,74,173);",
    "background-color: rgb(255, 50, 50);\nborder-color: rgb(255, 50, 50);\ncolor: rgb(255,255,255);\nborder-radius: "
    "5px;\nborder-style: solid;\nborder-width: 2px;\n",
    "color:rgb(255,255,255);background: transparent;",
    "color: rgb(255,255,255);\nbackground: transparent;",
    "color: rgb(255,255,255);\nbackground: transparent;",
};

// The price without its last digit, and the last digit, which the field
// shows larger.
void showPrice(QLabel *head, QLabel *lastDigit, double price, int digits)
{
    // The split keeps one character for the larger label: a text "1.23456" shows "1.2345" and "6".
    const QString text = NumberFormat::price(price, digits);
    head->setText(text.left(text.size() - 1));
    lastDigit->setText(text.right(1));
}

} // namespace

// The timer is made here but not started: the first price starts it, and styleCheckMs is how often
// it checks for a pause of pauseMs.
OneClickTradingButtons::OneClickTradingButtons(const QString &symbol, QWidget *parent, int styleCheckMs,
                                               int pauseMs)
    : QWidget(parent)
    , ui(new Ui_OneClickTradingButtons)
    , m_symbol(symbol)
    , m_pauseMs(pauseMs)
{
    ui->setupUi(this);
    // The widgets get a scaled font before any resize event arrives.
    adjustFont();
    m_styleTimer = new QTimer(this);
    m_styleTimer->setInterval(styleCheckMs);
    connect(m_styleTimer, &QTimer::timeout, this, &OneClickTradingButtons::updateButtonStyle);
}

OneClickTradingButtons::~OneClickTradingButtons()
{
    delete ui;
}

void OneClickTradingButtons::setBuyPrice(double price, int digits)
{
    setPrice(m_buy, price, digits);
}

void OneClickTradingButtons::setSellPrice(double price, int digits)
{
    setPrice(m_sell, price, digits);
}

void OneClickTradingButtons::setPrice(PriceField &field, double price, int digits)
{
    // A non-finite price is dropped, so the field keeps its last finite price.
    if (!std::isfinite(price))
        return;
    field.price = price;
    field.digits = digits;
    // The field counts as priced from its first finite price on; showPrices draws nothing before
    // that.
    field.priced = true;
    // Every tick of the symbol comes here, most of them while the strip is
    // off: a hidden strip formats nothing and reads no clock per price.
    if (isHidden()) {
        m_untimedPrices = true;
    } else {
        showPrices();
        m_sinceLastPrice.start();
    }
    // This runs whether or not the strip is hidden, so a hidden strip is still filled and its
    // timer still runs.
    notePrice();
}

// The elapsed timer is started only when the prices were stored while hidden; otherwise the last
// visible price already started it.
void OneClickTradingButtons::timeUntimedPrices()
{
    // They came before now: counting them as of now puts a pause at most
    // one style check late, never early.
    if (m_untimedPrices) {
        m_sinceLastPrice.start();
        m_untimedPrices = false;
    }
}

void OneClickTradingButtons::showPrices()
{
    const auto show = [](PriceField &field, QLabel *head, QLabel *lastDigit) {
        // A field already showing the same price and digits is left alone, so repeated ticks at
        // one price do not reformat the labels.
        if (!field.priced || (field.shown && field.shownPrice == field.price && field.shownDigits == field.digits))
            return;
        showPrice(head, lastDigit, field.price, field.digits);
        field.shownPrice = field.price;
        field.shownDigits = field.digits;
        field.shown = true;
    };
    show(m_buy, ui->buyPriceLabel1, ui->buyPriceLabel2);
    show(m_sell, ui->sellPriceLabel1, ui->sellPriceLabel2);
}

bool OneClickTradingButtons::event(QEvent *event)
{
    // Shown (to its parent, also one not on screen yet): the prices that came
    // while it was hidden.
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::Show) {
        showPrices();
        timeUntimedPrices();
    }
    return QWidget::event(event);
}

void OneClickTradingButtons::notePrice()
{
    // A click is refused until either side has had a price.
    m_priced = true;
    // Filled again when prices come back after a pause.
    if (!m_highlighted) {
        applyButtonStyle(true);
        m_highlighted = true;
    }
    if (!m_styleTimer->isActive())
        m_styleTimer->start();
}

void OneClickTradingButtons::updateButtonStyle()
{
    // Untimed prices are counted first, so a check right after showing never finds them old.
    timeUntimedPrices();
    if (!m_highlighted)
        return;
    // With a pause of 3000 ms and checks every 500 ms, the fields turn plain between 3 and 3.5
    // seconds after the last timed price.
    if (m_sinceLastPrice.elapsed() >= m_pauseMs) {
        applyButtonStyle(false);
        m_highlighted = false;
        m_styleTimer->stop(); // the next price starts it again
    }
}

void OneClickTradingButtons::applyButtonStyle(bool filled)
{
    const FieldStyles &styles = filled ? kFilled : kPlain;
    ui->buyBackLabel->setStyleSheet(QLatin1String(styles.buyBack));
    ui->buyLabel->setStyleSheet(QLatin1String(styles.buyLabel));
    ui->buyPriceLabel1->setStyleSheet(QLatin1String(styles.buyPrice1));
    ui->buyPriceLabel2->setStyleSheet(QLatin1String(styles.buyPrice2));
    ui->sellBackLabel->setStyleSheet(QLatin1String(styles.sellBack));
    ui->sellLabel->setStyleSheet(QLatin1String(styles.sellLabel));
    ui->sellPriceLabel1->setStyleSheet(QLatin1String(styles.sellPrice1));
    ui->sellPriceLabel2->setStyleSheet(QLatin1String(styles.sellPrice2));
}

void OneClickTradingButtons::setMinimumVolume(double volume)
{
    // Only finite values that differ are set; the spin box clamps its current value into the new
    // range.
    if (std::isfinite(volume) && ui->volumeSpinBox->minimum() != volume)
        ui->volumeSpinBox->setMinimum(volume);
}

void OneClickTradingButtons::setMaximumVolume(double volume)
{
    if (std::isfinite(volume) && ui->volumeSpinBox->maximum() != volume)
        ui->volumeSpinBox->setMaximum(volume);
}

void OneClickTradingButtons::setVolumeStep(double step)
{
    // A zero, negative or non-finite step would leave the arrows doing nothing useful, so it is
    // ignored along with an unchanged one.
    if (!std::isfinite(step) || step <= 0 || ui->volumeSpinBox->singleStep() == step)
        return;
    ui->volumeSpinBox->setSingleStep(step);
    // The shown decimals follow the step, so a step of 0.01 gives two decimals.
    ui->volumeSpinBox->setDecimals(decimalsOfStep(step));
}

int OneClickTradingButtons::decimalsOfStep(double step)
{
    const QStringList parts = QString::number(step, 'f', kStepDecimals).split(QLatin1Char('.'));
    if (parts.size() != 2)
        return 0;
    QString decimals = parts.at(1);
    while (decimals.endsWith(QLatin1Char('0')))
        decimals.chop(1);
    return decimals.size();
}

void OneClickTradingButtons::on_sellButton_clicked()
{
    sendOrder(false);
}

void OneClickTradingButtons::on_buyButton_clicked()
{
    sendOrder(true);
}

void OneClickTradingButtons::sendOrder(bool buy)
{
    const QString title = buy ? QStringLiteral("Buy Order") : QStringLiteral("Sell Order");
    const QString side = buy ? QStringLiteral("BUY") : QStringLiteral("SELL");
    // In read-only mode the request is journalled and warned about, and nothing else happens.
    if (readOnlyMode) {
        Logger::instance()->log(
            title, QStringLiteral("(One Click trading) Attempted to process %1 request in read-only mode (Investor login).")
                       .arg(side));
        PlainMessageBox::warning(this, tr("Warning"), tr(kReadOnlyWarning));
        return;
    }
    const double volume = ui->volumeSpinBox->value();
    // The fields still show "0.00" and the box its 0: nothing to trade at.
    if (!m_priced) {
        Logger::instance()->log(
            title, QStringLiteral("(One Click trading) Symbol: %1. No price yet: %2 request not sent.").arg(m_symbol, side));
        return;
    }
    // The not-greater test also turns away a NaN volume.
    if (!(volume > 0)) {
        Logger::instance()->log(title, QStringLiteral("(One Click trading) Symbol: %1, Volume: 0. %2 request not sent.")
                                           .arg(m_symbol, side));
        return;
    }

    // The trade line is drawn only when the top window is a Client_Terminal with a chart of this
    // symbol, at the stored price of the clicked side.
    if (auto *terminal = qobject_cast<Client_Terminal *>(window())) {
        if (SymbolChartWidget *chart = terminal->findChartBySymbol(m_symbol))
            chart->addTradeLine(buy, buy ? m_buy.price : m_sell.price);
    }
    // Before the order goes: what becomes of it is journalled after this.
    Logger::instance()->log(title, QStringLiteral("(One Click trading) Symbol: %1, Volume: %2. Processing %3 request")
                                       .arg(m_symbol, QString::number(volume, 'g', 6), side));
    // The signals carry the symbol and volume only, not the price shown.
    if (buy)
        emit buyButtonClicked(m_symbol, volume);
    else
        emit sellButtonClicked(m_symbol, volume);
}

void OneClickTradingButtons::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    adjustFont();
}

void OneClickTradingButtons::adjustFont()
{
    QFont font = ui->buyLabel->font();
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpiScale = screen ? screen->logicalDotsPerInch() / kBaseDpi : 1.0;
    // At 96 DPI a strip of 900 by 600 gives the scale min(0.75, 0.75) = 0.75, which becomes 9
    // points below.
    const double scale = dpiScale * qMin(height() / 800.0, width() / 1200.0);
    int points = kMinFontPoints;
    // A scale of 0.5 or less keeps the 8-point minimum; above it, 12 points times the scale,
    // capped at 1.5, gives 18 points at most.
    if (scale > 0.5)
        points = qBound(kMinFontPoints, int(kBaseFontPoints * qMin(scale, kMaxFontScale)), kMaxFontPoints);
    font.setPointSize(points);
    for (QLabel *label : { ui->buyLabel, ui->sellLabel, ui->buyPriceLabel1, ui->buyPriceLabel2, ui->sellPriceLabel1,
                           ui->sellPriceLabel2 })
        label->setFont(font);
}
