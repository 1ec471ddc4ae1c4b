#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

class QJsonDocument;

// One HTTP/1.1 request as the reader took it apart.
struct HttpRequest
{
    QByteArray method;
    QByteArray path;  // without the query
    QByteArray query;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

// One HTTP/1.1 response; every response closes its connection.
struct HttpResponse
{
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    QByteArray allow; // the Allow header of a 405

    static HttpResponse json(int status, const QJsonDocument &document);
    // {"error": message}
    static HttpResponse error(int status, const QString &message);

    QByteArray toBytes() const;
};
