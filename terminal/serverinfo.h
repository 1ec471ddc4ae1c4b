#ifndef SERVERINFO_H
#define SERVERINFO_H

#include <QList>
#include <QMetaType>
#include <QString>

// One trade server of the broker list.
struct ServerInfo
{
    QString name;   // shown name; also the folder the account's files are filed under
    QString ipaddr; // host, optionally ":" and a port
    qint64 brokerId = 0;
};

Q_DECLARE_METATYPE(ServerInfo)

#endif // SERVERINFO_H
