#include "popupmenuchooser.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QtTest>

namespace {
constexpr int kPollMs = 10;
const char kAnsweredProperty[] = "popupMenuChooserAnswered";
constexpr int kMaxMenuDepth = 8;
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
        // An entry of a submenu opens it; the next choice answers that one.
        if (target->menu())
            return;
    }
    if (guard && guard->isVisible())
        QTest::keyClick(guard, Qt::Key_Escape);
    // Escape closes a submenu alone: the menus it came from, answered
    // already, are closed too.
    for (int depth = 0; depth < kMaxMenuDepth; ++depth) {
        auto *parent = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!parent || !parent->property(kAnsweredProperty).toBool())
            break;
        QTest::keyClick(parent, Qt::Key_Escape);
    }
}
