/*
 * Turns an HttpResponse into the bytes of an HTTP/1.1 answer. The json and error builders fill the
 * status and a compact JSON body. toBytes then writes the status line, the headers and the body,
 * and every answer asks the client to close the connection.
 */
#include "httpmessage.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

QByteArray reasonPhrase(int status)
{
    // Maps only the statuses this server produces; any other code is still sent, with the phrase
    // "Unknown".
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 415:
        return "Unsupported Media Type";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 505:
        return "HTTP Version Not Supported";
    default:
        return "Unknown";
    }
}

} // namespace

HttpResponse HttpResponse::json(int status, const QJsonDocument &document)
{
    HttpResponse response;
    response.status = status;
    // Compact output keeps the body free of newlines and indentation; Content-Length later counts
    // these exact bytes.
    response.body = document.toJson(QJsonDocument::Compact);
    return response;
}

HttpResponse HttpResponse::error(int status, const QString &message)
{
    QJsonObject object;
    object.insert(QStringLiteral("error"), message);
    return json(status, QJsonDocument(object));
}

QByteArray HttpResponse::toBytes() const
{
    QByteArray bytes;
    bytes += "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    bytes += "Content-Type: " + contentType + "\r\n";
    // The length is taken from the body bytes as sent, so a handler cannot declare a length that
    // differs from them.
    bytes += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    // Only a 405 built by the dispatcher fills allow; every other answer leaves the header out.
    if (!allow.isEmpty())
        bytes += "Allow: " + allow + "\r\n";
    // The blank line ends the head; the body follows with no separator of its own.
    bytes += "Connection: close\r\n\r\n";
    bytes += body;
    return bytes;
}
