#ifndef ACCOUNTSERVICE_H
#define ACCOUNTSERVICE_H

#include <QString>
#include <QUrl>

// The account service listens on its own port of the trade server's host,
// whatever port the server's address names. Only a bare host (and port) is
// taken from the server: anything more gives an invalid URL, so that no
// password is ever sent to a place nobody chose.
QUrl accountServiceUrl(const QUrl &server, const QString &path);

#endif // ACCOUNTSERVICE_H
