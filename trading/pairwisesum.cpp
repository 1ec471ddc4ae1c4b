/*
 * Keeps the values as leaves of a binary tree whose inner nodes each hold the sum of their two
 * children, so a change rewrites only the nodes above it.
 */
#include "pairwisesum.h"

void PairwiseSum::reset(int count)
{
    size = qMax(0, count);
    leaves = 1;
    // Rounds up to a power of two: 5 values take 8 leaves and 16 nodes, and 0 values still take
    // one leaf.
    while (leaves < size)
        leaves *= 2;
    nodes.fill(0.0, 2 * leaves);
}

void PairwiseSum::set(int index, double value)
{
    if (index < 0 || index >= size)
        return;
    int node = leaves + index;
    if (nodes.at(node) == value)
        return;
    nodes[node] = value;
    for (node /= 2; node > 0; node /= 2)
        nodes[node] = nodes.at(2 * node) + nodes.at(2 * node + 1);
}

double PairwiseSum::value(int index) const
{
    return index >= 0 && index < size ? nodes.at(leaves + index) : 0.0;
}

double PairwiseSum::total() const
{
    return nodes.isEmpty() ? 0.0 : nodes.at(1);
}
