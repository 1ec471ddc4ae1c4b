#include "modalboxcloser.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QtTest>

namespace {
constexpr int kPollMs = 10;
// Marks a box already answered: a stack-made box may reuse the address of
// the one before, so the mark lives on the widget itself.
const char kAnsweredProperty[] = "modalBoxCloserAnswered";

bool isOpenModal(QWidget *widget)
{
    return widget && widget->isVisible() && widget->isModal()
        && !widget->property(kAnsweredProperty).toBool()
        && (qobject_cast<QMessageBox *>(widget) || qobject_cast<QDialog *>(widget));
}
} // namespace

ModalBoxCloser::ModalBoxCloser(QMessageBox::StandardButton button, QObject *parent)
    : QObject(parent)
    , button(button)
{
    timer.setInterval(kPollMs);
    connect(&timer, &QTimer::timeout, this, &ModalBoxCloser::poll);
    timer.start();
}

void ModalBoxCloser::setWhileOpen(std::function<void(QWidget *, const Box &)> callback)
{
    whileOpen = std::move(callback);
}

QString ModalBoxCloser::title() const
{
    return seen.isEmpty() ? QString() : seen.first().title;
}

QString ModalBoxCloser::text() const
{
    return seen.isEmpty() ? QString() : seen.first().text;
}

QMessageBox::Icon ModalBoxCloser::icon() const
{
    return seen.isEmpty() ? QMessageBox::NoIcon : seen.first().icon;
}

bool ModalBoxCloser::waitForBoxes(int n, int timeoutMs)
{
    return QTest::qWaitFor([this, n] { return seen.size() >= n; }, timeoutMs);
}

void ModalBoxCloser::poll()
{
    // A box opened while the test works inside an open one is answered after it.
    if (answering)
        return;
    QWidget *modal = QApplication::activeModalWidget();
    if (!isOpenModal(modal)) {
        modal = nullptr;
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows) {
            if (isOpenModal(window)) {
                modal = window;
                break;
            }
        }
    }
    if (modal)
        answer(modal);
}

void ModalBoxCloser::answer(QWidget *widget)
{
    widget->setProperty(kAnsweredProperty, true);
    Box record;
    record.title = widget->windowTitle();
    record.className = QString::fromLatin1(widget->metaObject()->className());
    auto *box = qobject_cast<QMessageBox *>(widget);
    if (box) {
        record.text = box->text();
        record.textFormat = box->textFormat();
        record.icon = box->icon();
    }
    seen.append(record);

    QPointer<QWidget> guard(widget);
    if (whileOpen) {
        answering = true;
        whileOpen(widget, record);
        answering = false;
    }
    if (!guard || !guard->isVisible())
        return; // closed by the test while it was open

    if (box) {
        QAbstractButton *pressed = button != QMessageBox::NoButton ? box->button(button) : nullptr;
        if (!pressed && box->buttons().size() == 1)
            pressed = box->buttons().constFirst();
        if (pressed) {
            pressed->click();
            return;
        }
        // The box's own escape answer, as a trader pressing Esc gets it.
        QTest::keyClick(box, Qt::Key_Escape);
        if (guard && guard->isVisible())
            box->reject();
        return;
    }
    auto *dialog = qobject_cast<QDialog *>(widget);
    if (button == QMessageBox::Ok || button == QMessageBox::Yes)
        dialog->accept();
    else
        dialog->reject();
}
