#include "popupmenuchooser.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QtTest>

namespace {
constexpr int kPollMs = 10;
constexpr int kMaxLevels = 8;
const char kAnsweredProperty[] = "popupMenuChooserAnswered";
} // namespace

PopupMenuChooser::PopupMenuChooser(QStringList choices, QObject *parent)
    : QObject(parent)
    , choices(std::move(choices))
{
    timer.setInterval(kPollMs);
    connect(&timer, &QTimer::timeout, this, &PopupMenuChooser::poll);
    timer.start();
}

void PopupMenuChooser::setWhileOpen(std::function<void(QMenu *)> callback)
{
    whileOpen = std::move(callback);
}

bool PopupMenuChooser::waitForMenus(int n, int timeoutMs)
{
    return QTest::qWaitFor([this, n] { return seen.size() >= n; }, timeoutMs);
}

void PopupMenuChooser::poll()
{
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (!menu || !menu->isVisible() || menu->property(kAnsweredProperty).toBool())
        return;
    menu->setProperty(kAnsweredProperty, true);
    // A menu the chart keeps opens again later and is answered again then.
    auto *reset = new QMetaObject::Connection;
    *reset = connect(menu, &QMenu::aboutToHide, menu, [menu, reset] {
        menu->setProperty(kAnsweredProperty, false);
        QObject::disconnect(*reset);
        delete reset;
    });

    Menu record;
    QAction *target = nullptr;
    const QString choice = choices.isEmpty() ? QString() : choices.takeFirst();
    for (QAction *action : menu->actions()) {
        record.entries.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        record.checked.append(action->isCheckable() && action->isChecked());
        record.enabled.append(action->isEnabled());
        record.withIcon.append(!action->icon().isNull());
        if (!target && !choice.isEmpty() && action->text() == choice)
            target = action;
    }
    record.chosen = target ? choice : QString();
    seen.append(record);

    QPointer<QMenu> guard(menu);
    if (whileOpen)
        whileOpen(menu);
    if (target && guard) {
        // A click on the entry: the menu's own route to triggered and exec's result.
        const QRect area = menu->actionGeometry(target);
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, area.center());
        // A sub-menu opens from its entry and is answered as the next menu.
        if (guard && target->menu())
            return;
    }
    // Escape closes one level at a time: a sub-menu first, then the menus it
    // came from.
    for (int level = 0; level < kMaxLevels; ++level) {
        auto *open = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!open)
            break;
        QTest::keyClick(open, Qt::Key_Escape);
    }
}
