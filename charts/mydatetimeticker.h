#ifndef MYDATETIMETICKER_H
#define MYDATETIMETICKER_H

#include <qcustomplot.h>

#include <QFont>
#include <QPointer>
#include <QVector>

// The time axis of a chart. Bars stand at consecutive keys 0, 1, 2 ... (the
// bar index), not at their times, so that nights and weekends leave no gap;
// this ticker picks tick steps in bars and labels each tick with its bar's
// time in the computer's local time zone. Given its axis, it never lets two
// labels overlap: the step grows until a label fits between two ticks.
class MyDateTimeTicker : public QCPAxisTicker
{
public:
    MyDateTimeTicker();

    void setDateTimeFormat(const QString &format) { m_dateTimeFormat = format; }
    QString dateTimeFormat() const { return m_dateTimeFormat; }
    // The time of the next bar: the n-th call gives bar n - 1 its time.
    void appendTimestamp(double time) { m_timestamps.append(time); }
    const QVector<double> &timestamps() const { return m_timestamps; }
    // The horizontal axis whose length and label font the steps are fitted to.
    void setAxis(QCPAxis *axis) { m_axis = axis; }

    // The most ticks one layout produces, whatever the range.
    static constexpr int kMaxTicks = 1000;

    // Public for tests; the axis calls them through generate().
    double getTickStep(const QCPRange &range) override;
    int getSubTickCount(double tickStep) override;
    QString getTickLabel(double tick, const QLocale &locale, QChar formatChar, int precision) override;
    QVector<double> createTickVector(double tickStep, const QCPRange &range) override;
    QVector<QString> createLabelVector(const QVector<double> &ticks, const QLocale &locale, QChar formatChar,
                                       int precision) override;

private:
    // The fewest bars between two labelled ticks that keeps their labels
    // apart on the axis; 0 without an axis to measure.
    double labelSpacing(const QCPRange &range);
    // The width of the widest label the format gives in the axis's font.
    int widestLabel(const QFont &font);

    // The step of the last tick vector, in bars.
    double m_step = 0;
    // The label spacing of the last layout, in bars.
    double m_spacing = 0;
    QPointer<QCPAxis> m_axis;
    QFont m_measuredFont;
    QString m_measuredFormat;
    int m_widestLabel = 0;
    QVector<double> m_timestamps;
    int m_subTickCount = 0;
    QString m_dateTimeFormat = QStringLiteral("hh:mm:ss\ndd.MM.yy");
};

#endif // MYDATETIMETICKER_H
