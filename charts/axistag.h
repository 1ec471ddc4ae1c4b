#ifndef AXISTAG_H
#define AXISTAG_H

#include <QBrush>
#include <QObject>
#include <QPen>
#include <QPointer>

class QCPAxis;
class QCPItemLine;
class QCPItemText;
class QCPItemTracer;

// A price label with an arrow on the outer edge of a value axis: the live
// price of a chart, the price of a horizontal line, the order dialog's tick.
// The items belong to the axis's plot; the tag is a child of the axis and
// takes its items off the plot when it goes.
class AxisTag : public QObject
{
    Q_OBJECT

public:
    explicit AxisTag(QCPAxis *parentAxis);
    ~AxisTag() override;

    void setPen(const QPen &pen);
    void setBrush(const QBrush &brush);
    void setText(const QString &text);
    void setVisible(bool visible);

    // Moves the tag to the value's height on its axis.
    void updatePosition(double value);
    double value() const { return m_value; }

private:
    QCPAxis *m_axis = nullptr;
    // Guarded: the plot deletes its items when it goes, possibly before the
    // axis deletes this tag.
    QPointer<QCPItemTracer> m_tracer;
    QPointer<QCPItemLine> m_arrow;
    QPointer<QCPItemText> m_label;
    double m_value = 0;
};

#endif // AXISTAG_H
