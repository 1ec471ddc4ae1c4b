#ifndef COLUMNFITTER_H
#define COLUMNFITTER_H

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVector>

#include <functional>
#include <limits>
#include <utility>
#include <vector>

class QModelIndex;
class QTableWidget;

// The columns of a table of the main window. Stretched columns shared the
// table's width equally, so that a column whose header or texts needed more
// than an equal share was cut ("2023-11-15 ...") once the fonts grew with a
// desktop at 150 % or 200 %. Each column now gets at least what its header
// and the texts of the rows in view need as the table's style draws them
// (margins, icons, the close controls, a text spanning columns), and the
// columns that need less than an equal share of what is left share it, as
// stretched columns did. Where the needs add up to more than the table's
// width, the table scrolls sideways.
//
// Only the rows in view are read, as the view itself reads only the rows it
// paints: a history of 50,000 rows costs no more to fit than one of 30. A
// column grows when a longer text is written or scrolled into view, and is
// measured anew when the table's rows are replaced or a font changes.
// Columns the trader sizes by hand (resizable sections: "Auto Arrange" off)
// are left as they are.
class ColumnFitter : public QObject
{
    Q_OBJECT

public:
    // The longest text, in characters, a column is widened for unless the
    // table says otherwise: absurd figures from a faulty server are not given
    // the room, they may be cut; the layout stays.
    static constexpr int kDefaultMaxChars = 40;

    // The table's fitter, made the first time it is asked for.
    static ColumnFitter *of(QTableWidget *table);

    // A text longer than this is given room for as many characters only.
    void setMaxChars(int chars) { maxChars = chars; }
    // Told what the shown columns need side by side whenever that changes.
    void setNeededWidthChanged(std::function<void(int)> told) { neededWidthChanged = std::move(told); }

    // The rows were replaced: every column measured anew once the changes of
    // this pass are made, before the view paints them. A burst of reloads
    // (a flood of positions messages, a filter typed) costs one.
    void refitSoon();

    // The columns grown for the rows now in view and arranged for the
    // table's width, before the view paints.
    void fitSoon();

    // The same at once, with whatever else is due.
    void fitNow();

    // What the shown columns need side by side.
    int neededWidth() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Every column measured anew now.
    void refit();

    struct SpanNeed
    {
        int column;
        int count;
        int need;
    };

    // What a font's texts measure, by their shape: every digit is written as
    // the font's widest, so that the prices and times of a column come to a
    // few shapes and each is measured once.
    struct FontWidths
    {
        explicit FontWidths(const QFont &font)
            : font(font)
            , metrics(font)
        {
            for (char digit = '1'; digit <= '9'; ++digit) {
                if (metrics.horizontalAdvance(QLatin1Char(digit)) > metrics.horizontalAdvance(widestDigit))
                    widestDigit = QLatin1Char(digit);
            }
        }
        QFont font;
        QFontMetricsF metrics;
        QChar widestDigit = QLatin1Char('0');
        QHash<QString, int> widths;
        // The margins and icon around a text, by the icon's size.
        QHash<QPair<int, int>, int> overheads;
    };

    explicit ColumnFitter(QTableWidget *table);

    // Everything is measured and arranged once the changes of this pass are
    // made (a footer gets its span after its text, a reload its rows after
    // its row count) and before the view paints them: the view's repaint is
    // posted at a lower priority. A burst of changes costs one fit.
    void settleSoon();

    void settle();

    void cellsChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);

    // The rows the view shows, first and last; none when first > last.
    std::pair<int, int> rowsInView() const;

    // Grows the needs by the cells of these rows; whether any grew.
    bool measure(int firstRow, int lastRow);

    bool noteSpan(int column, int count, int need);

    // What a cell needs to show its text whole beside its icon, as the
    // view's delegate lays them out.
    int cellNeed(int row, int column, bool capped);

    QSize decorationSize() const;

    FontWidths &widthsOf(const QFont &font);

    int textWidth(FontWidths &widths, const QString &text, bool capped);

    // The margins, icon and grid line the style puts around a cell's text:
    // its size for a text of one digit, less the digit.
    int overhead(FontWidths &widths, const QSize &decoration);

    // A column shown since the headers were measured was measured hidden.
    bool headersKnown() const;

    void measureHeaders();

    // Per column what it needs, 0 for a hidden one; a text spanning columns
    // widens them alike.
    QVector<int> columnNeeds() const;

    void arrange();

    QTableWidget *table;
    int maxChars = kDefaultMaxChars;
    QVector<int> headerNeeds;
    QVector<int> cellNeeds;
    QVector<SpanNeed> spanNeeds;
    std::vector<FontWidths> fonts;
    std::function<void(int)> neededWidthChanged;
    int toldWidth = -1;
    // The rows written since the last measure.
    int dirtyFirst = std::numeric_limits<int>::max();
    int dirtyLast = -1;
    bool headersStale = true;
    bool refitPending = false;
    // The rows in view or the table's width changed.
    bool viewMoved = false;
    bool settlePosted = false;
    bool arranging = false;
};

#endif // COLUMNFITTER_H
