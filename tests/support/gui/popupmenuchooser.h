#ifndef POPUPMENUCHOOSER_H
#define POPUPMENUCHOOSER_H

#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

class QMenu;

// While it lives, answers the pop-up menus that open in their own event
// loop (QMenu::exec), one after the other: each gets the next choice of the
// list, picked by its text as a click on the entry would, or is closed with
// Escape when the choice is empty or the list ran out. Choosing a sub-menu's
// entry opens the sub-menu, which takes the next choice; closing a sub-menu
// closes the menus it came from. Records what every menu offered, so that a
// test can check the entries and their order.
class PopupMenuChooser : public QObject
{
    Q_OBJECT

public:
    struct Menu
    {
        QStringList entries;   // texts of the actions, separators as "-"
        QList<bool> checked;   // per entry; false for entries not checkable
        QList<bool> enabled;   // per entry
        QList<bool> withIcon;  // per entry
        QString chosen;        // empty when closed without a choice
    };

    explicit PopupMenuChooser(QStringList choices, QObject *parent = nullptr);

    // Runs while a menu is open, before it is answered: what the test does
    // here happens with the menu up.
    void setWhileOpen(std::function<void(QMenu *menu)> callback);

    QList<Menu> menus() const { return seen; }
    bool waitForMenus(int n = 1, int timeoutMs = 5000);

private:
    void poll();

    QStringList choices;
    std::function<void(QMenu *)> whileOpen;
    QList<Menu> seen;
    QTimer timer;
};

#endif // POPUPMENUCHOOSER_H
