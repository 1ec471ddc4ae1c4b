#include "footeritem.h"

#include <QtMath>

namespace {

// Locale-independent: a point as the decimal separator, no group separators.
// "nan" and "inf" parse as numbers but are words in a table; NaN would also
// break the strict order the sort relies on.
bool toFiniteNumber(const QString &text, double *value)
{
    bool ok = false;
    *value = text.toDouble(&ok);
    return ok && qIsFinite(*value);
}

} // namespace

FooterItem::FooterItem(const QString &text)
    : QTableWidgetItem(text)
{
}

bool FooterItem::operator<(const QTableWidgetItem &other) const
{
    if (other.data(FooterRole).toBool() || data(FooterRole).toBool())
        return false;
    double mine = 0;
    double theirs = 0;
    if (toFiniteNumber(text(), &mine) && toFiniteNumber(other.text(), &theirs))
        return mine < theirs;
    return QTableWidgetItem::operator<(other);
}
