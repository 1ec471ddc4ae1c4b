#include "messagemailbox.h"

#include <QMutexLocker>

bool MessageMailbox::isServerMessage(Kind kind)
{
    return kind != Kind::Connected && kind != Kind::Disconnected && kind != Kind::Error;
}

bool MessageMailbox::replacesItsKind(Kind kind)
{
    return kind == Kind::OpenPositions || kind == Kind::PendingOrders || kind == Kind::SymbolList;
}

int MessageMailbox::waitLimit(Kind kind)
{
    switch (kind) {
    case Kind::ChartHistory:
        return kMaxWaitingChartHistories;
    case Kind::TradeHistory:
        return kMaxWaitingTradeHistories;
    case Kind::TradeResponse:
        return kMaxWaitingTradeResponses;
    default:
        return 0;
    }
}

void MessageMailbox::removeAt(int index)
{
    if (waitLimit(m_mail.at(index).kind) > 0)
        m_waitingBytes -= m_mail.at(index).bytes;
    m_mail.removeAt(index);
}

MessageMailbox::Posted MessageMailbox::post(Mail mail)
{
    Posted posted;
    QMutexLocker locker(&m_mutex);
    const Kind kind = mail.kind;
    if (replacesItsKind(kind)) {
        for (int i = 0; i < m_mail.size(); ++i) {
            if (m_mail.at(i).kind == kind) {
                removeAt(i);
                break;
            }
        }
    } else if (const int limit = waitLimit(kind)) {
        int ofKind = 0;
        int oldest = -1;
        for (int i = 0; i < m_mail.size(); ++i) {
            if (m_mail.at(i).kind != kind)
                continue;
            if (oldest < 0)
                oldest = i;
            ++ofKind;
        }
        if (ofKind >= limit) {
            removeAt(oldest);
            posted.dropped.append(kind);
        }
        m_waitingBytes += mail.bytes;
        for (int i = 0; i < m_mail.size() && m_waitingBytes > kMaxWaitingBytes;) {
            if (waitLimit(m_mail.at(i).kind) > 0) {
                posted.dropped.append(m_mail.at(i).kind);
                removeAt(i);
            } else {
                ++i;
            }
        }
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
    int count = 0;
    while (count < m_mail.size() && m_mail.at(count).run <= run)
        ++count;
    const QList<Mail> taken = m_mail.mid(0, count);
    for (const Mail &mail : qAsConst(taken)) {
        if (waitLimit(mail.kind) > 0)
            m_waitingBytes -= mail.bytes;
    }
    m_mail.erase(m_mail.begin(), m_mail.begin() + count);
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
        if (m_mail.at(i).run <= run && isServerMessage(m_mail.at(i).kind))
            removeAt(i);
        else
            ++i;
    }
}
