/*
 * Drives forms as a trader would and reads their state back. Actions are found by object name
 * among the window's direct children and triggered either directly or through a visible tool bar
 * button. Trees are clicked with the mouse, images are checked for real content, and journal lines
 * are filtered by their source column.
 */
#include "formtesthelpers.h"

#include "journalwidget.h"

#include <QAction>
#include <QImage>
#include <QSet>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <QWidget>

namespace FormTestHelpers {

QAction *findAction(const QWidget *window, const QString &objectName)
{
    // A null window gives null.
    return window ? window->findChild<QAction *>(objectName, Qt::FindDirectChildrenOnly) : nullptr;
}

bool triggerAction(const QWidget *window, const QString &objectName)
{
    QAction *action = findAction(window, objectName);
    if (!action || !action->isEnabled())
        return false;
    action->trigger();
    return true;
}

bool clickToolBarButton(const QWidget *window, const QString &objectName)
{
    QAction *action = findAction(window, objectName);
    if (!action)
        return false;
    for (QToolBar *bar : window->findChildren<QToolBar *>()) {
        QWidget *button = bar->widgetForAction(action);
        // The first visible button in any tool bar is clicked; hidden tool bars and buttons are
        // passed over.
        if (button && button->isVisible()) {
            QTest::mouseClick(button, Qt::LeftButton);
            return true;
        }
    }
    return false;
}

void doubleClickItem(QTreeWidgetItem *item)
{
    QTreeWidget *tree = item->treeWidget();
    // Scrolling first keeps the item's centre inside the viewport, where the clicks land.
    tree->scrollToItem(item);
    const QPoint centre = tree->visualItemRect(item).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
}

bool looksLikeAPicture(const QImage &image)
{
    if (image.isNull())
        return false;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    int visible = 0;
    QSet<QRgb> colours;
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) < 128)
                continue;
            ++visible;
            // Only pixels with alpha of 128 or more count, with alpha forced to full so colours
            // differ only in RGB; a 100 x 100 image needs 1000 such pixels.
            colours.insert(line[x] | 0xff000000u);
        }
    }
    const int pixels = argb.width() * argb.height();
    return visible * 10 >= pixels && colours.size() >= 3;
}

QStringList journalMessages(const QWidget *window, const QString &source)
{
    QStringList messages;
    // Column 1 holds the source and column 2 the message; the window must contain a JournalWidget.
    const auto *lines = window->findChild<JournalWidget *>()->findChild<QTableWidget *>();
    for (int row = 0; row < lines->rowCount(); ++row) {
        if (lines->item(row, 1)->text() == source)
            messages.append(lines->item(row, 2)->text());
    }
    return messages;
}

} // namespace FormTestHelpers
