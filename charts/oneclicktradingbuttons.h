#ifndef ONECLICKTRADINGBUTTONS_H
#define ONECLICKTRADINGBUTTONS_H

#include <QElapsedTimer>
#include <QString>
#include <QWidget>

class QTimer;
class Ui_OneClickTradingButtons;

// The strip that trades a chart's symbol with one click: a SELL field with
// the bid and a BUY field with the ask, each a button, and between them the
// volume in lots. A click asks for a market order of its side, unless the
// account is logged in read-only, no price has come yet or the volume is 0.
// The fields fill with their side's colour while prices come and turn plain
// when prices pause. Prices come with every tick, also while the strip is
// hidden; its labels are written only while it is shown and only when what
// they show changes.
class OneClickTradingButtons : public QWidget
{
    Q_OBJECT

public:
    // How often the style is checked, and how long without a price is a pause.
    static constexpr int kStyleCheckMs = 1000;
    static constexpr int kPauseMs = 2000;

    OneClickTradingButtons(const QString &symbol, QWidget *parent = nullptr, int styleCheckMs = kStyleCheckMs,
                           int pauseMs = kPauseMs);
    ~OneClickTradingButtons() override;

    // A price with the symbol's digits; a price that is not finite is not one.
    void setBuyPrice(double price, int digits);
    void setSellPrice(double price, int digits);
    // The volume box's limits in lots.
    void setMinimumVolume(double volume);
    void setMaximumVolume(double volume);
    void setVolumeStep(double step);

    // Decimals of a volume step as the box shows it: 0.01 gives 2, 1 gives 0.
    static int decimalsOfStep(double step);

    // Whether the fields show their side's colour (prices are coming).
    bool isHighlighted() const { return m_highlighted; }

signals:
    void buyButtonClicked(QString symbol, double volume);
    void sellButtonClicked(QString symbol, double volume);

private slots:
    void on_sellButton_clicked();
    void on_buyButton_clicked();
    void updateButtonStyle();

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // A field's price and what its labels show of it.
    struct PriceField
    {
        double price = 0;
        int digits = 0;
        bool priced = false;
        double shownPrice = 0;
        int shownDigits = 0;
        bool shown = false;
    };
    void setPrice(PriceField &field, double price, int digits);
    void showPrices();
    void notePrice();
    void timeUntimedPrices();
    void sendOrder(bool buy);
    void applyButtonStyle(bool filled);
    void adjustFont();

    Ui_OneClickTradingButtons *ui = nullptr;
    QString m_symbol;
    bool m_priced = false;      // a price has come
    bool m_highlighted = false; // the fields are filled
    QTimer *m_styleTimer = nullptr;
    int m_pauseMs = kPauseMs;
    QElapsedTimer m_sinceLastPrice; // monotonic: a clock set back is no pause
    bool m_untimedPrices = false;   // prices came while hidden since it was read
    PriceField m_sell;
    PriceField m_buy;
};

#endif // ONECLICKTRADINGBUTTONS_H
