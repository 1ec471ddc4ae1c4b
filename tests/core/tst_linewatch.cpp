#include "linewatch.h"
#include "tradeclient.h"

#include <QtTest>

#include <algorithm>
#include <deque>
#include <limits>

namespace {

using Delivery = LineWatch::Delivery;
using Drop = LineWatch::Drop;

// The client's own timings.
constexpr int kPingMs = TradeClient::kPingAfterSilenceMs;
constexpr int kPongMs = TradeClient::kPongTimeoutMs;
constexpr qint64 kKeepAliveMs = kPingMs + kPongMs;
// How often a slow line passes its next piece, as the tests' relay does.
constexpr int kReadEveryMs = 10;

// A frame from the server as the line carries it: unmasked, the length in
// its shortest form.
struct Frame
{
    qint64 payload = 0;
    bool endsMessage = true;
    bool control = false;

    qint64 header() const { return payload < 126 ? 2 : payload <= 0xffff ? 4 : 10; }
    qint64 size() const { return header() + payload; }
};

// A message of `bytes`, in one frame or in fragments of `fragment` bytes.
QVector<Frame> message(qint64 bytes, qint64 fragment = 0)
{
    if (fragment <= 0)
        return { Frame{ bytes } };
    QVector<Frame> frames;
    for (qint64 at = 0; at < bytes; at += fragment)
        frames.append(Frame{ qMin(fragment, bytes - at), at + fragment >= bytes });
    return frames;
}

// A busy market's ticks, each a small message of its own.
QVector<Frame> ticks(int count)
{
    return QVector<Frame>(count, Frame{ 250 });
}

const Frame kPong{ 0, true, true };

struct Send
{
    qint64 atMs;
    QVector<Frame> frames;
};

// A server and the line to the client: what the server sends when, how the
// line passes its bytes, and how late the client's timer runs.
struct Shape
{
    QVector<Send> sends;
    // The line passes the server's bytes in reads every kReadEveryMs: at once
    // (neither set), at this many bytes a second, or `burstBytes` at once and
    // as many again every `burstEveryMs`.
    qint64 bytesPerSecond = 0;
    qint64 burstBytes = 0;
    int burstEveryMs = 1;
    qint64 stallAtMs = -1;       // from then on nothing passes
    qint64 stallAfterBytes = -1; // once that many passed, nothing does
    bool answersPings = true;
    bool pongsAhead = false; // the server puts its pong before the frames still queued
    int timerLateMs = 0;
    qint64 untilMs = 30000;

    Shape &send(qint64 atMs, const QVector<Frame> &frames)
    {
        sends.append(Send{ atMs, frames });
        return *this;
    }
    Shape &every(qint64 fromMs, qint64 everyMs, const QVector<Frame> &frames)
    {
        for (qint64 at = fromMs; at < untilMs; at += everyMs)
            send(at, frames);
        return *this;
    }
    Shape &pace(qint64 rate)
    {
        bytesPerSecond = rate;
        return *this;
    }
    Shape &bursts(qint64 bytes, int everyMs)
    {
        burstBytes = bytes;
        burstEveryMs = everyMs;
        return *this;
    }
    Shape &until(qint64 ms)
    {
        untilMs = ms;
        return *this;
    }
};

struct Outcome
{
    Drop drop = Drop::None;
    qint64 dropAtMs = -1;
    qint64 lastDeliveryMs = 0; // the connection's start counts as one
    int pings = 0;
    int pongs = 0;
    int messages = 0;
    int parts = 0; // deliveries of a message still arriving
};

// Plays a shape against a watch as the client drives it: the socket's
// reader takes each frame once it is whole (its header as soon as that is,
// its payload only with the rest), the client tells the watch every frame
// and then what the read left in the socket, and its timer fires when the
// watch asked, late by the shape's lateness. This is what Qt's socket was
// seen to do; the relayed tests check it against the real one.
Outcome play(const Shape &shape)
{
    LineWatch watch(kPingMs, kPongMs);
    Outcome out;
    std::deque<Frame> line; // sent, not yet passed whole
    qint64 passedOfFront = 0;
    qint64 passedTotal = 0;
    qint64 pacingFrom = 0; // since the line last had nothing to pass
    qint64 pacedSent = 0;
    int nextSend = 0;

    const auto noteDelivery = [&](Delivery delivery, qint64 now) {
        if (delivery == Delivery::None)
            return;
        ++(delivery == Delivery::Message ? out.messages : out.parts);
        out.lastDeliveryMs = now;
    };
    const auto queue = [&](const Frame &frame, bool ahead, qint64 now) {
        if (line.empty()) {
            pacingFrom = now;
            pacedSent = 0;
        }
        if (!ahead)
            line.push_back(frame);
        else if (passedOfFront > 0)
            line.insert(line.begin() + 1, frame); // never inside a frame
        else
            line.push_front(frame);
    };

    watch.start(0);
    qint64 fireAt = kPingMs + shape.timerLateMs;
    for (qint64 now = 0; now <= shape.untilMs; ++now) {
        for (; nextSend < shape.sends.size() && shape.sends.at(nextSend).atMs <= now; ++nextSend) {
            for (const Frame &frame : shape.sends.at(nextSend).frames)
                queue(frame, false, now);
        }
        const bool stalled = (shape.stallAtMs >= 0 && now >= shape.stallAtMs);
        if (now % kReadEveryMs == 0 && !line.empty() && !stalled) {
            const qint64 elapsed = now - pacingFrom;
            qint64 due = std::numeric_limits<qint64>::max();
            if (shape.burstBytes > 0)
                due = shape.burstBytes * (elapsed / shape.burstEveryMs + 1) - pacedSent;
            else if (shape.bytesPerSecond > 0)
                due = shape.bytesPerSecond * elapsed / 1000 - pacedSent;
            if (shape.stallAfterBytes >= 0)
                due = qMin(due, shape.stallAfterBytes - passedTotal);
            bool read = false;
            while (due > 0 && !line.empty()) {
                const Frame frame = line.front();
                const qint64 piece = qMin(due, frame.size() - passedOfFront);
                due -= piece;
                passedOfFront += piece;
                passedTotal += piece;
                pacedSent += piece;
                read = true;
                if (passedOfFront < frame.size())
                    break;
                line.pop_front();
                passedOfFront = 0;
                if (frame.control) {
                    ++out.pongs;
                    watch.pong();
                } else {
                    noteDelivery(watch.frameTaken(frame.payload, frame.endsMessage, now), now);
                }
            }
            if (read) {
                qint64 waiting = passedOfFront;
                if (passedOfFront >= line.front().header())
                    waiting -= line.front().header();
                noteDelivery(watch.bytesWaiting(waiting, now), now);
            }
        }
        if (now < fireAt)
            continue;
        const LineWatch::Step step = watch.check(now);
        if (step.drop != Drop::None) {
            out.drop = step.drop;
            out.dropAtMs = now;
            return out;
        }
        if (step.ping) {
            ++out.pings;
            if (shape.answersPings)
                queue(kPong, shape.pongsAhead, now);
        }
        fireAt = step.nextCheckAt + shape.timerLateMs;
    }
    return out;
}

QString dropName(Drop drop)
{
    switch (drop) {
    case Drop::None:
        return QStringLiteral("kept");
    case Drop::Silent:
        return QStringLiteral("dropped as silent");
    case Drop::Trickle:
        return QStringLiteral("dropped as trickling");
    }
    return QString();
}

// 600 hourly bars, as a chart's answer brings them.
constexpr qint64 kAnswerBytes = 54 * 1000;

} // namespace

Q_DECLARE_METATYPE(Shape)
Q_DECLARE_METATYPE(LineWatch::Drop)

// The keep-alive's rule, played in milliseconds against the shapes real
// servers and lines give traffic: a line is alive while it delivers, in
// whatever framing; it is dropped when it stops or trickles, once a ping and
// its deadline have passed since it last delivered, never sooner; and only a
// message still arriving counts as an answer on its way.
class tst_LineWatch : public QObject
{
    Q_OBJECT

private slots:
    void trafficShapes_data()
    {
        QTest::addColumn<Shape>("shape");
        QTest::addColumn<Drop>("drop");
        // Of a dropped line: how long after it last delivered, at the
        // earliest and the latest.
        QTest::addColumn<qint64>("dropAfterMs");
        QTest::addColumn<qint64>("dropByMs");
        // Whether the line brought kLifeBytes of a message still arriving.
        QTest::addColumn<bool>("answerArriving");

        const auto kept = [](const char *name, const Shape &shape, bool answerArriving = true) {
            QTest::newRow(name) << shape << Drop::None << qint64(-1) << qint64(-1) << answerArriving;
        };
        const auto dropped = [](const char *name, const Shape &shape, Drop drop, bool answerArriving,
                                qint64 afterMs = kKeepAliveMs, qint64 byMs = kKeepAliveMs) {
            QTest::newRow(name) << shape << drop << afterMs << byMs << answerArriving;
        };

        // The answer alone on a slow line: kept, however it is framed.
        kept("one frame at 3 KB/s", Shape().send(100, message(kAnswerBytes)).pace(3000));
        kept("512-byte fragments at 3 KB/s", Shape().send(100, message(kAnswerBytes, 512)).pace(3000));
        kept("512-byte fragments at 5 KB/s", Shape().send(100, message(kAnswerBytes, 512)).pace(5000));
        // A steady 1 KB/s, framing included, in fragments of every size:
        // each boundary of the lengths' forms, the life bound, larger than
        // the message.
        for (const qint64 fragment : { 1, 2, 125, 126, 127, 1023, 1024, 1025, 65535, 65536, 70000 }) {
            const QVector<Frame> frames = message(70000, fragment);
            qint64 wire = 0;
            for (const Frame &frame : frames)
                wire += frame.size();
            kept(qPrintable(QStringLiteral("fragments of %1 bytes at 1 KB/s").arg(fragment)),
                 Shape().until(wire + 5000).send(100, frames).pace(1000));
        }
        // Bursts with gaps: a gap under the ping's silence sends no ping, one
        // under the ping and its deadline ends the wait for the pong.
        kept("4 KB bursts every 2.8 s", Shape().send(100, message(kAnswerBytes, 512)).bursts(4000, 2800).until(45000));
        kept("4 KB bursts every 4.4 s", Shape().send(100, message(kAnswerBytes, 512)).bursts(4000, 4400).until(65000));
        // The server answers as the ping passes: the pong waits behind the
        // answer, or comes between its fragments.
        kept("a pong behind one frame at 3 KB/s", Shape().send(kPingMs, message(kAnswerBytes)).pace(3000));
        kept("a pong behind 512-byte fragments at 3 KB/s",
             Shape().send(kPingMs, message(kAnswerBytes, 512)).pace(3000));
        Shape pongAhead = Shape().send(kPingMs, message(kAnswerBytes, 512)).pace(3000).until(40000);
        pongAhead.pongsAhead = true;
        kept("pongs between 512-byte fragments at 3 KB/s", pongAhead);
        // Pongs keep a line that has nothing to say.
        kept("a quiet line that answers its pings", Shape(), false);
        // Whole messages are no answer on its way, read 1 KB and more at a
        // time or a piece at a time.
        kept("bursts of ticks, 1.2 KB a read", Shape().every(100, 100, ticks(5)), false);
        kept("ticks on a 3 KB/s line, a piece a read", Shape().every(100, 100, ticks(1)).pace(3000), false);
        // The client's timer runs late: the deadline counts from the ping.
        Shape lateWithAnswer = Shape().send(100, message(kAnswerBytes, 512)).pace(3000);
        lateWithAnswer.timerLateMs = 2000;
        kept("timers 2 s late, 512-byte fragments at 3 KB/s", lateWithAnswer);

        // A trickle is no line, whatever its framing.
        dropped("a byte a second, one frame", Shape().send(100, message(kAnswerBytes)).bursts(1, 1000),
                Drop::Trickle, false);
        dropped("a byte a second, 512-byte fragments", Shape().send(100, message(kAnswerBytes, 512)).bursts(1, 1000),
                Drop::Trickle, false);
        dropped("a byte every 4 s", Shape().send(100, message(kAnswerBytes, 512)).bursts(1, 4000), Drop::Trickle,
                false);
        dropped("500 bytes every 4.5 s, 512-byte fragments",
                Shape().send(100, message(kAnswerBytes, 512)).bursts(500, 4500), Drop::Trickle, false);
        dropped("4 KB bursts every 4.6 s", Shape().send(100, message(kAnswerBytes, 512)).bursts(4000, 4600),
                Drop::Trickle, true);
        // The life bound, at N and N+1 bytes of a message: short of it the
        // line trickled; at it the line delivered, and nothing came since.
        Shape shortOfLife = Shape().send(100, message(kAnswerBytes));
        shortOfLife.stallAfterBytes = 4 + LineWatch::kLifeBytes - 1;
        dropped("1023 bytes of a message, then nothing", shortOfLife, Drop::Trickle, false);
        Shape atLife = Shape().send(100, message(kAnswerBytes));
        atLife.stallAfterBytes = 4 + LineWatch::kLifeBytes;
        dropped("1024 bytes of a message, then nothing", atLife, Drop::Silent, true);
        // A stall: between messages, or in the middle of one.
        Shape silentPeer;
        silentPeer.answersPings = false;
        dropped("a peer that stops answering", silentPeer, Drop::Silent, false);
        Shape stallBetween = Shape().send(100, ticks(3)).send(2000, ticks(3));
        stallBetween.stallAtMs = 2500;
        dropped("a stall between messages", stallBetween, Drop::Silent, false);
        Shape stallWithin = Shape().send(100, message(kAnswerBytes, 512)).pace(3000);
        stallWithin.stallAtMs = 5005;
        dropped("a stall within 512-byte fragments at 3 KB/s", stallWithin, Drop::Trickle, true);
        Shape lateSilent;
        lateSilent.answersPings = false;
        lateSilent.timerLateMs = 2000;
        dropped("timers 2 s late, a peer that stops answering", lateSilent, Drop::Silent, false, kKeepAliveMs + 2000,
                kKeepAliveMs + 4000);
    }

    void trafficShapes()
    {
        QFETCH(Shape, shape);
        QFETCH(Drop, drop);
        QFETCH(qint64, dropAfterMs);
        QFETCH(qint64, dropByMs);
        QFETCH(bool, answerArriving);
        const Outcome out = play(shape);
        const QString seen = QStringLiteral("%1 at %2 ms, last delivery at %3 ms; %4 messages, %5 parts, %6 pings, "
                                            "%7 pongs")
                                 .arg(dropName(out.drop))
                                 .arg(out.dropAtMs)
                                 .arg(out.lastDeliveryMs)
                                 .arg(out.messages)
                                 .arg(out.parts)
                                 .arg(out.pings)
                                 .arg(out.pongs);
        QVERIFY2(out.drop == drop, qPrintable(seen));
        QVERIFY2((out.parts > 0) == answerArriving, qPrintable(seen));
        if (drop == Drop::None) {
            // Everything sent came whole.
            int sent = 0;
            for (const Send &send : shape.sends) {
                sent += std::count_if(send.frames.begin(), send.frames.end(),
                                      [](const Frame &frame) { return frame.endsMessage; });
            }
            QVERIFY2(out.messages == sent, qPrintable(seen));
            return;
        }
        const qint64 after = out.dropAtMs - out.lastDeliveryMs;
        QVERIFY2(after >= dropAfterMs && after <= dropByMs, qPrintable(seen));
    }

    // A kilobyte of a message still arriving is life, counted once whether
    // it waits in the socket or was taken as frames; a whole message is life
    // of any size, and never an answer still arriving.
    void lifeIsAWholeMessageOrAKilobyteOfOneArriving_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("deliveries");
        // "wait N": after a read, N bytes wait for the rest of a frame;
        // "frame N": a frame of a message still arriving; "end N": a frame
        // that ends its message.
        QTest::newRow("1023 bytes waiting") << "wait 1023" << "none";
        QTest::newRow("1024 bytes waiting") << "wait 1023, wait 1024" << "none part";
        QTest::newRow("fragments of 512 and 511") << "frame 512, frame 511" << "none none";
        QTest::newRow("fragments of 512 and 512") << "frame 512, frame 512" << "none part";
        QTest::newRow("a fragment, then waiting bytes")
            << "frame 511, wait 512, wait 513" << "none none part";
        QTest::newRow("bytes that waited count once as their frame")
            << "wait 1000, frame 1000, wait 23, wait 24" << "none none none part";
        QTest::newRow("a frame's start waited, its rest came with it")
            << "wait 600, frame 1023, wait 1" << "none none part";
        QTest::newRow("a header the reader took") << "wait 3, wait 0, frame 1020, wait 1" << "none none none part";
        QTest::newRow("a kilobyte of whole messages")
            << "end 300, end 300, end 300, end 300" << "message message message message";
        QTest::newRow("a whole message of 54 KB") << "end 54000" << "message";
        QTest::newRow("a whole message starts the count again")
            << "wait 1000, end 1100, wait 1000, wait 1024" << "none message none part";
        QTest::newRow("life starts the count again") << "wait 1500, wait 2500, wait 2523, wait 2524"
                                                      << "part none none part";
    }

    void lifeIsAWholeMessageOrAKilobyteOfOneArriving()
    {
        QFETCH(QString, script);
        QFETCH(QString, deliveries);
        LineWatch watch(kPingMs, kPongMs);
        watch.start(0);
        QStringList seen;
        for (const QString &step : script.split(QStringLiteral(", "))) {
            const QStringList words = step.split(QLatin1Char(' '));
            const qint64 bytes = words.at(1).toLongLong();
            Delivery delivery = Delivery::None;
            if (words.at(0) == QLatin1String("wait"))
                delivery = watch.bytesWaiting(bytes, 10);
            else
                delivery = watch.frameTaken(bytes, words.at(0) == QLatin1String("end"), 10);
            seen.append(delivery == Delivery::None ? "none" : delivery == Delivery::Message ? "message" : "part");
        }
        QCOMPARE(seen.join(QLatin1Char(' ')), deliveries);
    }

    // A pong ends the wait for it but is no delivery: a quiet line is pinged
    // again a ping's silence after the last ping. A delivery ends the wait
    // too, and the next ping comes a silence after it.
    void aPongOrADeliveryEndsTheWait()
    {
        LineWatch watch(kPingMs, kPongMs);
        watch.start(0);
        LineWatch::Step step = watch.check(kPingMs - 1);
        QVERIFY(!step.ping);
        QCOMPARE(step.nextCheckAt, qint64(kPingMs));
        step = watch.check(kPingMs);
        QVERIFY(step.ping);
        QCOMPARE(step.nextCheckAt, qint64(kPingMs + kPongMs));
        watch.pong();
        step = watch.check(kPingMs + kPongMs);
        QCOMPARE(step.drop, Drop::None);
        QVERIFY(!step.ping);
        QCOMPARE(step.nextCheckAt, qint64(2 * kPingMs));
        QVERIFY(watch.check(2 * kPingMs).ping);

        watch.frameTaken(10, true, 2 * kPingMs + 100);
        step = watch.check(2 * kPingMs + kPongMs);
        QCOMPARE(step.drop, Drop::None);
        QCOMPARE(step.nextCheckAt, qint64(3 * kPingMs + 100));
        // One ping at a time: the next is sent only once this one's deadline passed unmet.
        QVERIFY(watch.check(3 * kPingMs + 100).ping);
        step = watch.check(3 * kPingMs + 100 + kPongMs - 1);
        QVERIFY(!step.ping);
        QCOMPARE(step.drop, Drop::None);
        QCOMPARE(watch.check(3 * kPingMs + 100 + kPongMs).drop, Drop::Silent);
    }

    // With a pong deadline longer than the silence before a ping, the pongs
    // that come keep the pings coming a silence apart; one that does not
    // come still has its whole deadline.
    void aQuietLineIsPingedASilenceApartWhateverTheDeadline()
    {
        constexpr int kSilenceMs = 100;
        constexpr int kDeadlineMs = 1000;
        LineWatch watch(kSilenceMs, kDeadlineMs);
        watch.start(0);
        LineWatch::Step step = watch.check(kSilenceMs);
        QVERIFY(step.ping);
        QCOMPARE(step.nextCheckAt, qint64(2 * kSilenceMs));
        watch.pong();
        step = watch.check(2 * kSilenceMs);
        QVERIFY(step.ping);
        step = watch.check(3 * kSilenceMs);
        QVERIFY(!step.ping);
        QCOMPARE(step.drop, Drop::None);
        QCOMPARE(step.nextCheckAt, qint64(2 * kSilenceMs + kDeadlineMs));
        QCOMPARE(watch.check(2 * kSilenceMs + kDeadlineMs).drop, Drop::Silent);
    }

    // A new connection owes nothing to the last: not its ping, not its bytes
    // of a message that never came whole.
    void aNewConnectionStartsAfresh()
    {
        LineWatch watch(kPingMs, kPongMs);
        watch.start(0);
        QCOMPARE(watch.bytesWaiting(900, 100), Delivery::None);
        QVERIFY(watch.check(kPingMs).ping);

        constexpr qint64 kStart = 4000;
        watch.start(kStart);
        LineWatch::Step step = watch.check(kPingMs + kPongMs);
        QCOMPARE(step.drop, Drop::None);
        QVERIFY(!step.ping);
        QCOMPARE(step.nextCheckAt, kStart + kPingMs);
        // The old frame's bytes no longer wait: these are new, and part of
        // the frame taken next.
        QCOMPARE(watch.bytesWaiting(200, kStart + 10), Delivery::None);
        QCOMPARE(watch.frameTaken(LineWatch::kLifeBytes, false, kStart + 20), Delivery::Part);
        QVERIFY(watch.check(kStart + 20 + kPingMs).ping);
        QCOMPARE(watch.check(kStart + 20 + kPingMs + kPongMs).drop, Drop::Silent);
    }
};

QTEST_GUILESS_MAIN(tst_LineWatch)
#include "tst_linewatch.moc"
