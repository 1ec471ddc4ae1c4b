#pragma once

#include "httpmessage.h"

#include <QByteArray>
#include <QString>

// Reads one HTTP/1.1 request from bytes as they arrive: the request line,
// the headers and a body of Content-Length bytes. Chunked bodies are refused.
class HttpRequestReader
{
public:
    enum class Result { NeedMore, Complete, Failed };

    static constexpr int kMaxHeaderBytes = 16 * 1024;
    static constexpr qint64 kMaxBodyBytes = 1024 * 1024;

    Result feed(const QByteArray &bytes);

    const HttpRequest &request() const { return m_request; }
    // The status and the reason to answer a request that failed.
    int failureStatus() const { return m_failureStatus; }
    const QString &failure() const { return m_failure; }

private:
    Result fail(int status, const QString &reason);
    bool parseHead(const QByteArray &head);

    QByteArray m_buffer;
    HttpRequest m_request;
    bool m_headRead = false;
    qint64 m_bodyLength = 0;
    int m_failureStatus = 0;
    QString m_failure;
};
