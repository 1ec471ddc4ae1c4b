#ifndef REFSERVERPROCESS_H
#define REFSERVERPROCESS_H

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <QUrl>

// The project's reference broker as a real process, and the addresses and
// demo account it printed. Every port is a free one (0) unless the arguments
// name it.
class RefServerProcess
{
public:
    ~RefServerProcess();

    // False when it did not come up; `errors` then holds what it said.
    bool start(const QStringList &extraArguments = {});

    // Ends the process the way a person does (SIGTERM) and tells whether it
    // went down cleanly, without a sanitizer report.
    bool stop();
    // Everything it wrote to stderr so far (a line per connection, login and
    // trade); stop() still judges all of it.
    QByteArray standardErrorSoFar();

    QProcess process;
    QUrl brokerUrl;
    QUrl tradeUrl;
    QUrl accountUrl;
    qint64 demoLogin = 0;
    QString demoPassword;
    QString demoInvestorPassword;
    QByteArray errors;

private:
    void parse(const QString &line);

    QByteArray m_stderrSoFar;
};

#endif // REFSERVERPROCESS_H
