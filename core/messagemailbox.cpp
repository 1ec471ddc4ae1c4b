#include "messagemailbox.h"

#include "jsonread.h"

#include <QMutexLocker>

#include <algorithm>

bool MessageMailbox::isServerMessage(Kind kind)
{
    return kind != Kind::Connected && kind != Kind::Disconnected && kind != Kind::Error
           && kind != Kind::VerdictLost;
}

bool MessageMailbox::outlivesItsRun(const Mail &mail)
{
    return !isServerMessage(mail.kind) || (mail.kind == Kind::TradeResponse && mail.request != 0);
}

bool MessageMailbox::isWholeList(Kind kind, const QJsonObject &message)
{
    if (!replacesItsKind(kind))
        return false;
    if (kind == Kind::TradeHistory)
        return true;
    if (kind == Kind::OpenPositions && JsonRead::int32(message, QLatin1String("is_last")) == 0)
        return false;
    return JsonRead::array(message, QLatin1String("array")).has_value();
}

bool MessageMailbox::replacesItsKind(Kind kind)
{
    return kind == Kind::OpenPositions || kind == Kind::PendingOrders || kind == Kind::SymbolList
           || kind == Kind::TradeHistory;
}

int MessageMailbox::waitLimit(Kind kind)
{
    switch (kind) {
    case Kind::ChartHistory:
        return kMaxWaitingChartHistories;
    case Kind::TradeResponse:
        return kMaxWaitingTradeResponses;
    default:
        return 0;
    }
}

MessageMailbox::Mail MessageMailbox::removeAt(int index)
{
    Mail mail = m_mail.takeAt(index);
    if (waitLimit(mail.kind) > 0)
        m_waitingBytes -= mail.bytes;
    return mail;
}

// Drops what must give way to `mail` under the bounds, or nothing at all and
// returns false when `mail` itself is what goes.
bool MessageMailbox::makeRoom(const Mail &mail, QList<Mail> *dropped)
{
    int countVictim = -1;
    {
        int ofKind = 0;
        int oldest = -1;
        int oldestUnasked = -1;
        for (int i = 0; i < m_mail.size(); ++i) {
            const Mail &waiting = m_mail.at(i);
            if (waiting.kind != mail.kind)
                continue;
            ++ofKind;
            if (oldest < 0)
                oldest = i;
            if (oldestUnasked < 0 && !waiting.answer)
                oldestUnasked = i;
        }
        if (ofKind >= waitLimit(mail.kind)) {
            // An answer never makes way for a message nobody asked for.
            countVictim = oldestUnasked >= 0 ? oldestUnasked : (mail.answer ? oldest : -1);
            if (countVictim < 0)
                return false;
        }
    }

    QList<int> victims;
    if (countVictim >= 0)
        victims.append(countVictim);
    qint64 waiting = m_waitingBytes - (countVictim >= 0 ? m_mail.at(countVictim).bytes : 0);
    if (waiting + mail.bytes > kMaxWaitingBytes) {
        // Whatever nobody asked for gives way to an answer; otherwise only a
        // message at least as large as this one gives way to it.
        QList<int> candidates;
        qint64 freeable = 0;
        for (int i = 0; i < m_mail.size(); ++i) {
            const Mail &other = m_mail.at(i);
            if (i == countVictim || waitLimit(other.kind) == 0)
                continue;
            const bool givesWay = other.answer == mail.answer ? other.bytes >= mail.bytes : mail.answer;
            if (givesWay) {
                candidates.append(i);
                freeable += other.bytes;
            }
        }
        if (waiting - freeable + mail.bytes > kMaxWaitingBytes)
            return false;
        // The unasked first, then the largest, then the oldest.
        std::sort(candidates.begin(), candidates.end(), [this](int a, int b) {
            const Mail &x = m_mail.at(a);
            const Mail &y = m_mail.at(b);
            if (x.answer != y.answer)
                return !x.answer;
            if (x.bytes != y.bytes)
                return x.bytes > y.bytes;
            return a < b;
        });
        for (int i = 0; i < candidates.size() && waiting + mail.bytes > kMaxWaitingBytes; ++i) {
            victims.append(candidates.at(i));
            waiting -= m_mail.at(candidates.at(i)).bytes;
        }
    }

    // From the back, so that the indexes still hold; told in the order posted.
    std::sort(victims.begin(), victims.end(), std::greater<int>());
    for (int index : qAsConst(victims))
        dropped->prepend(removeAt(index));
    return true;
}

MessageMailbox::Posted MessageMailbox::post(Mail mail)
{
    Posted posted;
    QMutexLocker locker(&m_mutex);
    const Kind kind = mail.kind;
    if (replacesItsKind(kind)) {
        // Only a message the window applies alike: a newer account update
        // must not take the place of a list the window has not shown yet.
        const bool wholeList = isWholeList(kind, mail.message);
        for (int i = 0; i < m_mail.size(); ++i) {
            if (m_mail.at(i).kind == kind && isWholeList(kind, m_mail.at(i).message) == wholeList) {
                removeAt(i);
                break;
            }
        }
    } else if (waitLimit(kind) > 0) {
        if (!makeRoom(mail, &posted.dropped)) {
            posted.dropped.append(std::move(mail));
            return posted;
        }
        m_waitingBytes += mail.bytes;
    }
    const quint64 run = mail.run;
    m_mail.append(std::move(mail));
    if (!m_wakePending || m_wokenRun != run) {
        m_wakePending = true;
        m_wokenRun = run;
        posted.wake = true;
    }
    return posted;
}

QList<MessageMailbox::Mail> MessageMailbox::take(quint64 run)
{
    QMutexLocker locker(&m_mutex);
    // Runs follow each other: what the runs up to `run` posted is a prefix.
    QList<Mail> taken;
    while (!m_mail.isEmpty() && m_mail.constFirst().run <= run)
        taken.append(removeAt(0));
    // What is posted from now on wakes the window again; a wake-up for a
    // later run still waits in the window's queue.
    if (m_wakePending && m_wokenRun <= run)
        m_wakePending = false;
    return taken;
}

void MessageMailbox::dropServerMessages(quint64 run)
{
    QMutexLocker locker(&m_mutex);
    for (int i = 0; i < m_mail.size();) {
        if (m_mail.at(i).run <= run && !outlivesItsRun(m_mail.at(i)))
            removeAt(i);
        else
            ++i;
    }
}
