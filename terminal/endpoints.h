#ifndef ENDPOINTS_H
#define ENDPOINTS_H

#include <QUrl>

// The outside addresses of the program. The broker-list host defaults to this
// machine, where the reference broker serves a fresh install; the environment
// variable QUOLBIN_BROKER_HOST names another one.
namespace Endpoints {

QString brokerHost();
QUrl brokerListUrl();        // http://<broker host>:9000/brokers
QUrl leaderboardUrl();       // http://<broker host>:6660/leaderboard
QUrl economicCalendarUrl();  // the product site's calendar page

} // namespace Endpoints

#endif // ENDPOINTS_H
