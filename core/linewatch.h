#ifndef LINEWATCH_H
#define LINEWATCH_H

#include <QtGlobal>

// The keep-alive's judgement of a trade-server line, without a socket or a
// clock: the client tells it what the line brought and when (a steady
// clock's milliseconds) and does what it answers: ping now, drop the line
// now and why, or look again later.
//
// A line is alive while it delivers: a whole message, or kLifeBytes more of
// one still arriving, whether the message comes in one frame or in many. A
// large message on a slow line is bytes all along, and a pong waits behind
// it; a message that trickles in a byte at a time is no line a trader can
// trade on, however long it keeps up. After pingAfterSilenceMs without a
// delivery the line is pinged, again every pingAfterSilenceMs while its pongs
// come and nothing else does; when neither the pong nor a delivery comes
// within pongTimeoutMs of a ping, the line is dropped.
class LineWatch
{
public:
    static constexpr qint64 kLifeBytes = 1024;

    enum class Delivery {
        None,    // nothing that counts as life yet
        Message, // a whole message
        Part     // kLifeBytes more of a message still arriving: an answer on its way
    };
    enum class Drop {
        None,
        Silent, // nothing of a message came since the line last delivered
        Trickle // bytes of a message came since then, fewer than kLifeBytes
    };
    struct Step
    {
        bool ping = false;      // send a ping now
        Drop drop = Drop::None; // drop the line now
        qint64 nextCheckAt = 0; // unless dropped: look again then
    };

    LineWatch(int pingAfterSilenceMs, int pongTimeoutMs);

    // A connection is up: nothing of an earlier one counts.
    void start(qint64 nowMs);
    // A frame taken whole from the line: its payload's bytes, and whether it
    // ends its message.
    Delivery frameTaken(qint64 bytes, bool endsMessage, qint64 nowMs);
    // After a read, what waits in the socket of a frame not yet whole: the
    // frame's bytes move from here to frameTaken once it is.
    Delivery bytesWaiting(qint64 bytes, qint64 nowMs);
    // Ends the wait for the ping's pong; not a delivery.
    void pong();
    // What to do now. Nothing but this makes the line due for a ping or a
    // drop, so a check later than nextCheckAt only acts later.
    Step check(qint64 nowMs);

private:
    Delivery arrived(qint64 bytes, qint64 nowMs);
    Delivery delivered(Delivery delivery, qint64 nowMs);

    const qint64 m_pingAfterSilenceMs;
    const qint64 m_pongTimeoutMs;
    qint64 m_nextPingAt = 0;
    qint64 m_pingedAt = -1;          // the ping whose pong is awaited; -1: none
    qint64 m_bytesSinceDelivery = 0; // of a message still arriving, too few to count
    qint64 m_waiting = 0;            // in the socket, as last told
};

#endif // LINEWATCH_H
