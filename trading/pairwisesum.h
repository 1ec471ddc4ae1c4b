#ifndef PAIRWISESUM_H
#define PAIRWISESUM_H

#include <QVector>

// The sum of a fixed number of values, any of which may change: a change
// costs log(n), and the total is always the pairwise sum of the values as
// they are now, so that it never drifts however often they change.
class PairwiseSum
{
public:
    // `count` values, all 0.
    void reset(int count);
    int count() const { return size; }
    // Ignored for an index outside 0..count-1.
    void set(int index, double value);
    // 0 for an index outside 0..count-1.
    double value(int index) const;
    double total() const;

private:
    // Leaves from `leaves` on, each inner node the sum of its two children,
    // the total at 1.
    QVector<double> nodes;
    int leaves = 0;
    int size = 0;
};

#endif // PAIRWISESUM_H
