#ifndef JOURNALWIDGET_H
#define JOURNALWIDGET_H

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QWidget>

class QTableWidget;
class QVBoxLayout;

// The "Journal" tab: every line logged through Logger, from any thread, as a
// row of time, source and message, kept in time order with the newest line at
// the bottom and in view.
class JournalWidget : public QWidget
{
    Q_OBJECT

public:
    explicit JournalWidget(QWidget *parent = nullptr);
    ~JournalWidget() override;

    void clear();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    // Runs in the window thread; lines logged elsewhere arrive queued.
    // `server` is the line's source title ("Terminal", "Network", ...).
    void addItem(QDateTime time, QString server, QString message);
    // Gives lines older than half a minute a plain white background, for a
    // caller that marks recent lines; nothing marks them yet.
    void updateItem();

private:
    // The time and source columns grow to show their texts in the table's font.
    void widenColumns(const QString &newSource);
    void scrollToNewestSoon();

    QVBoxLayout *layout;
    QTableWidget *table;
    QString m_widestTime;    // a time text at least as wide as any, in the table's font
    QSet<QString> m_sources; // every source title shown so far
    bool m_scrollPending = false;
};

#endif // JOURNALWIDGET_H
