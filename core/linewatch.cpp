#include "linewatch.h"

LineWatch::LineWatch(int pingAfterSilenceMs, int pongTimeoutMs)
    : m_pingAfterSilenceMs(qMax(0, pingAfterSilenceMs))
    , m_pongTimeoutMs(qMax(0, pongTimeoutMs))
{
}

void LineWatch::start(qint64 nowMs)
{
    m_nextPingAt = nowMs + m_pingAfterSilenceMs;
    m_pingedAt = -1;
    m_bytesSinceDelivery = 0;
    m_waiting = 0;
}

LineWatch::Delivery LineWatch::frameTaken(qint64 bytes, bool endsMessage, qint64 nowMs)
{
    // What waited in the socket was the start of this frame, counted then.
    const qint64 fresh = qMax<qint64>(0, bytes - m_waiting);
    m_waiting = 0;
    if (endsMessage)
        return delivered(Delivery::Message, nowMs);
    return arrived(fresh, nowMs);
}

LineWatch::Delivery LineWatch::bytesWaiting(qint64 bytes, qint64 nowMs)
{
    bytes = qMax<qint64>(0, bytes);
    // Fewer than before without a frame taken: a frame header the socket's
    // reader took, which was counted already.
    const qint64 fresh = qMax<qint64>(0, bytes - m_waiting);
    m_waiting = bytes;
    return arrived(fresh, nowMs);
}

void LineWatch::pong()
{
    m_pingedAt = -1;
}

LineWatch::Step LineWatch::check(qint64 nowMs)
{
    Step step;
    if (m_pingedAt >= 0) {
        const qint64 deadline = m_pingedAt + m_pongTimeoutMs;
        if (nowMs < deadline) {
            step.nextCheckAt = deadline;
            return step;
        }
        step.drop = m_bytesSinceDelivery > 0 ? Drop::Trickle : Drop::Silent;
        return step;
    }
    if (nowMs < m_nextPingAt) {
        step.nextCheckAt = m_nextPingAt;
        return step;
    }
    // Its deadline counts from when it leaves, however late the check came.
    // Its pong may come long before the deadline: then the next ping is due
    // a silence after this one.
    step.ping = true;
    m_pingedAt = nowMs;
    m_nextPingAt = nowMs + m_pingAfterSilenceMs;
    step.nextCheckAt = nowMs + qMin(m_pongTimeoutMs, m_pingAfterSilenceMs);
    return step;
}

LineWatch::Delivery LineWatch::arrived(qint64 bytes, qint64 nowMs)
{
    m_bytesSinceDelivery += bytes;
    if (m_bytesSinceDelivery < kLifeBytes)
        return Delivery::None;
    return delivered(Delivery::Part, nowMs);
}

LineWatch::Delivery LineWatch::delivered(Delivery delivery, qint64 nowMs)
{
    m_bytesSinceDelivery = 0;
    m_pingedAt = -1;
    m_nextPingAt = nowMs + m_pingAfterSilenceMs;
    return delivery;
}
