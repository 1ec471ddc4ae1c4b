/*
 * Turns each press of the row's Close button into one clicked(ticket, type) signal carrying the
 * ticket and close kind it was built with.
 */
#include "myclosebutton.h"

#include <QMouseEvent>

MyCloseButton::MyCloseButton(const QString &symbol, qint64 ticket, int type, QWidget *parent)
    : QPushButton(tr("Close"), parent)
    , symbol(symbol)
    , ticket(ticket)
    , type(type)
{
    // The base signal is named by its class, because this class's own clicked overload would make
    // the bare name ambiguous.
    connect(this, &QAbstractButton::clicked, this, &MyCloseButton::onClicked);
}

void MyCloseButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
}

void MyCloseButton::onClicked()
{
    emit clicked(ticket, type);
}
