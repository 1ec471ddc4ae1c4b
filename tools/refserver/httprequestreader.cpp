/*
 * Reads one HTTP/1.x request incrementally. Each feed call appends bytes to a buffer, looks for
 * the end of the head, parses the head once and then waits until Content-Length body bytes have
 * arrived. The first error is stored through fail as a status and a reason, and every later feed
 * returns Failed at once. The caller reads request() after Complete, or failureStatus() and
 * failure() after Failed.
 */
#include "httprequestreader.h"

#include <QList>

namespace {

// Token characters as HTTP defines them; an empty text is not a token, so an empty method or
// header name is refused.
bool isToken(const QByteArray &text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
            || QByteArray("!#$%&'*+-.^_`|~").contains(c);
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

HttpRequestReader::Result HttpRequestReader::fail(int status, const QString &reason)
{
    m_failureStatus = status;
    m_failure = reason;
    return Result::Failed;
}

HttpRequestReader::Result HttpRequestReader::feed(const QByteArray &bytes)
{
    if (m_failureStatus != 0)
        return Result::Failed;
    m_buffer += bytes;
    if (!m_headRead) {
        // Both a CRLF blank line and a bare LF blank line end the head, whichever comes first; for
        // example "GET / HTTP/1.1\n\n" gives end 14 and separator 2.
        int end = m_buffer.indexOf("\r\n\r\n");
        int separator = 4;
        const int bareEnd = m_buffer.indexOf("\n\n");
        if (bareEnd >= 0 && (end < 0 || bareEnd < end)) {
            end = bareEnd;
            separator = 2;
        }
        if (end < 0) {
            // While no end has been found, the buffer is refused once it passes 16 KiB instead of
            // growing without bound.
            if (m_buffer.size() > kMaxHeaderBytes)
                return fail(431, QStringLiteral("request head longer than %1 bytes").arg(kMaxHeaderBytes));
            return Result::NeedMore;
        }
        // A whole head that arrived in one large chunk is held to the same limit.
        if (end > kMaxHeaderBytes)
            return fail(431, QStringLiteral("request head longer than %1 bytes").arg(kMaxHeaderBytes));
        const QByteArray head = m_buffer.left(end);
        // From here on m_buffer holds only body bytes.
        m_buffer.remove(0, end + separator);
        // This is set before parsing so later calls skip the head search; if parsing fails, the
        // stored failure status makes feed return Failed first.
        m_headRead = true;
        if (!parseHead(head))
            return Result::Failed;
    }
    // Without Content-Length, m_bodyLength stays 0, so a request with no body completes as soon as
    // its head is read.
    if (m_buffer.size() < m_bodyLength)
        return Result::NeedMore;
    // Bytes past the body (a pipelined request) are not read: every answer closes.
    m_request.body = m_buffer.left(static_cast<int>(m_bodyLength));
    return Result::Complete;
}

bool HttpRequestReader::parseHead(const QByteArray &head)
{
    // Splitting on LF and dropping a trailing CR handles lines ending in either CRLF or bare LF.
    QList<QByteArray> lines = head.split('\n');
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    // An empty head yields one empty part here and fails the three-part check with a 400.
    const QList<QByteArray> parts = lines.value(0).split(' ');
    // Exactly three parts are required: a double space creates an empty part, and a target such as
    // "*" fails because it does not start with '/'.
    if (parts.size() != 3 || !isToken(parts.at(0)) || !parts.at(1).startsWith('/')) {
        fail(400, QStringLiteral("malformed request line"));
        return false;
    }
    // For example, "HTTP/2.0" in the version field is answered with a 505.
    if (!parts.at(2).startsWith("HTTP/1.")) {
        fail(505, QStringLiteral("only HTTP/1.x is spoken here"));
        return false;
    }
    m_request.method = parts.at(0);
    const QByteArray target = parts.at(1);
    // For example, "/brokers?a=1" gives path "/brokers" and query "a=1"; a target without '?' gets
    // an empty query.
    const int question = target.indexOf('?');
    m_request.path = question < 0 ? target : target.left(question);
    m_request.query = question < 0 ? QByteArray() : target.mid(question + 1);

    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        const int colon = line.indexOf(':');
        // An empty name, a space before the colon, or a folded continuation line is refused with a
        // 400.
        if (colon <= 0 || !isToken(line.left(colon))) {
            fail(400, QStringLiteral("malformed header line"));
            return false;
        }
        const QByteArray name = line.left(colon).toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        // A repeated Content-Length with the same value is accepted; any other repeated header
        // keeps its last value, because insert replaces the earlier one.
        if (name == "content-length" && m_request.headers.contains(name) && m_request.headers.value(name) != value) {
            fail(400, QStringLiteral("conflicting Content-Length headers"));
            return false;
        }
        m_request.headers.insert(name, value);
    }
    // Any Transfer-Encoding is refused, since bodies are framed only by Content-Length.
    if (m_request.headers.contains("transfer-encoding")) {
        fail(411, QStringLiteral("send the body with a Content-Length"));
        return false;
    }
    const QByteArray length = m_request.headers.value("content-length");
    if (!length.isEmpty()) {
        bool ok = false;
        const qint64 value = length.toLongLong(&ok);
        bool digitsOnly = true;
        // Every character must be an ASCII digit, so a sign such as "+5" is refused whatever
        // toLongLong accepts; an overflowing value leaves ok false.
        for (const char c : length)
            digitsOnly = digitsOnly && c >= '0' && c <= '9';
        if (!ok || !digitsOnly || value < 0) {
            fail(400, QStringLiteral("malformed Content-Length"));
            return false;
        }
        // For example, a declared length of 1048577 is answered with a 413 before any body byte is
        // buffered.
        if (value > kMaxBodyBytes) {
            fail(413, QStringLiteral("body longer than %1 bytes").arg(kMaxBodyBytes));
            return false;
        }
        m_bodyLength = value;
    }
    return true;
}
