#ifndef FORMTESTHELPERS_H
#define FORMTESTHELPERS_H

#include <QString>
#include <QStringList>

class QAction;
class QImage;
class QTreeWidgetItem;
class QWidget;

namespace FormTestHelpers {

// The action of that object name that the window itself owns (the form's
// actions), or null; actions of menus and tool bars inside it do not count.
QAction *findAction(const QWidget *window, const QString &objectName);

// Triggers the named action as a click would; false when there is no such
// action or it is disabled.
bool triggerAction(const QWidget *window, const QString &objectName);

// Clicks the named action's button on the window's visible tool bar with
// the mouse; false when no shown tool bar holds it. A disabled button takes
// no click, as for the trader.
bool clickToolBarButton(const QWidget *window, const QString &objectName);

// Double-clicks a tree item with the mouse, as a trader does: the view takes
// a double click only on the item it was pressed on.
void doubleClickItem(QTreeWidgetItem *item);

// True when the image shows a drawing: at least a tenth of its pixels
// visible and at least three colours among them, so that a blank or
// single-colour placeholder square fails.
bool looksLikeAPicture(const QImage &image);

// The messages of the window's journal lines from one source, top to bottom.
QStringList journalMessages(const QWidget *window, const QString &source);

} // namespace FormTestHelpers

#endif // FORMTESTHELPERS_H
