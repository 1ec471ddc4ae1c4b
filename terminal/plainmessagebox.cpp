/*
 * Builds the four kinds of message box in one way. The shared function makes a QMessageBox with
 * its text format set to plain, adds the requested standard buttons, picks the default button,
 * runs the box modally and maps the clicked button back to a StandardButton. The public functions
 * differ only in the icon they pass.
 */
#include "plainmessagebox.h"

#include <QDialogButtonBox>
#include <QPushButton>

namespace PlainMessageBox {

namespace {

// As QMessageBox's own functions do it, with the text shown as it is: the
// buttons in their standard order, the given default or else the first one
// that accepts.
QMessageBox::StandardButton show(QMessageBox::Icon icon, QWidget *parent, const QString &title,
                                 const QString &text, QMessageBox::StandardButtons buttons,
                                 QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, text, QMessageBox::NoButton, parent);
    showTextAsIs(box);
    const auto *buttonBox = box.findChild<QDialogButtonBox *>();
    // The StandardButton bits are walked from lowest to highest, so the buttons are added in flag
    // order. Once a default is set, no later button is considered for it. For example, with
    // Ok|Cancel and a default of Cancel, Ok is added first but is not made default because a
    // default was named, and then Cancel matches and becomes the default.
    for (uint mask = QMessageBox::FirstButton; mask <= QMessageBox::LastButton; mask <<= 1) {
        const uint standard = buttons & mask;
        if (!standard)
            continue;
        QPushButton *button = box.addButton(QMessageBox::StandardButton(standard));
        if (box.defaultButton())
            continue;
        // With no button box found, accepts stays false, so only an explicitly named default can
        // be set. With NoButton given, the first button in the AcceptRole wins, which is Ok for
        // Ok|Cancel.
        const bool accepts = buttonBox && buttonBox->buttonRole(button) == QDialogButtonBox::AcceptRole;
        if ((defaultButton == QMessageBox::NoButton && accepts) || standard == uint(defaultButton))
            box.setDefaultButton(button);
    }
    // A result of -1 is answered as Cancel rather than mapped.
    if (box.exec() == -1)
        return QMessageBox::Cancel;
    return box.standardButton(box.clickedButton());
}

} // namespace

void showTextAsIs(QMessageBox &box)
{
    box.setTextFormat(Qt::PlainText);
}

QMessageBox::StandardButton information(QWidget *parent, const QString &title, const QString &text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton)
{
    return show(QMessageBox::Information, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton warning(QWidget *parent, const QString &title, const QString &text,
                                    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    return show(QMessageBox::Warning, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton critical(QWidget *parent, const QString &title, const QString &text,
                                     QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    return show(QMessageBox::Critical, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
                                     QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    return show(QMessageBox::Question, parent, title, text, buttons, defaultButton);
}

} // namespace PlainMessageBox
