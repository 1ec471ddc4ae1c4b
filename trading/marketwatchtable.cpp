#include "marketwatchtable.h"

#include <QDataStream>
#include <QMimeData>

MarketWatchTable::MarketWatchTable(QWidget *parent)
    : QTableWidget(parent)
{
}

QMimeData *MarketWatchTable::mimeData(const QList<QTableWidgetItem *> items) const
{
    // Qt's own drag reads an item's stored values, which these cells leave
    // empty: the same format, from what each cell answers.
    const QStringList types = mimeTypes();
    if (types.isEmpty())
        return nullptr;
    QByteArray encoded;
    QDataStream stream(&encoded, QIODevice::WriteOnly);
    for (const QTableWidgetItem *item : items) {
        if (!item)
            continue;
        QMap<int, QVariant> roles;
        for (int role = 0; role < Qt::UserRole; ++role) {
            // An item keeps one text for both.
            if (role == Qt::EditRole)
                continue;
            const QVariant value = item->data(role);
            if (value.isValid())
                roles.insert(role, value);
        }
        stream << row(item) << column(item) << roles;
    }
    auto *data = new QMimeData;
    data->setData(types.constFirst(), encoded);
    return data;
}
