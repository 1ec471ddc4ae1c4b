#ifndef MODALBOXCLOSER_H
#define MODALBOXCLOSER_H

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

// While it lives, answers every modal message box or dialog that opens, so
// that a test never hangs in a box's own event loop, and records what each
// one said. By default a box gets its escape answer (OK for a box with one
// button), a plain dialog is rejected.
class ModalBoxCloser : public QObject
{
    Q_OBJECT

public:
    struct Box
    {
        QString title;
        QString text; // empty for a dialog that is not a message box
        Qt::TextFormat textFormat = Qt::AutoText; // how a message box reads its text
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString className;
    };

    // button: the standard button to press on a message box; for a plain
    // dialog Ok and Yes accept, anything else rejects.
    explicit ModalBoxCloser(QMessageBox::StandardButton button = QMessageBox::NoButton,
                            QObject *parent = nullptr);

    // Runs while the box is still open, before it is answered; the box and
    // its record are given. What the test does here happens with the box up.
    void setWhileOpen(std::function<void(QWidget *box, const Box &record)> callback);

    QList<Box> boxes() const { return seen; }
    int count() const { return seen.size(); }
    // Of the first box seen; empty while none was.
    QString title() const;
    QString text() const;
    QMessageBox::Icon icon() const;

    // Waits until at least `n` boxes were answered.
    bool waitForBoxes(int n = 1, int timeoutMs = 5000);

private:
    void poll();
    void answer(QWidget *widget);

    QMessageBox::StandardButton button;
    std::function<void(QWidget *, const Box &)> whileOpen;
    QList<Box> seen;
    QTimer timer;
    bool answering = false;
};

#endif // MODALBOXCLOSER_H
