#ifndef PLAINMESSAGEBOX_H
#define PLAINMESSAGEBOX_H

#include <QMessageBox>

// The program's message boxes. QMessageBox guesses whether its text is
// markup and renders it if so; a box here always shows its text as it is, so
// that a name from a server or a path the trader typed can neither spoof the
// box nor make Qt load what it names. Same arguments and answers as the
// QMessageBox functions of the same names.
namespace PlainMessageBox {

QMessageBox::StandardButton information(QWidget *parent, const QString &title, const QString &text,
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
QMessageBox::StandardButton warning(QWidget *parent, const QString &title, const QString &text,
                                    QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
QMessageBox::StandardButton critical(QWidget *parent, const QString &title, const QString &text,
                                     QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                     QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
                                     QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// For a box built by hand: its text is shown as it is from now on.
void showTextAsIs(QMessageBox &box);

} // namespace PlainMessageBox

#endif // PLAINMESSAGEBOX_H
