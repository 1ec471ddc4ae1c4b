#include "sound.h"

#include <QHash>
#include <QSound>

namespace {

// One player per sound file for the whole run, never destroyed: Qt's sample
// loader can hang when a sound is destroyed while another one still loads,
// so windows that come and go share players that stay.
QSound *player(const QString &resource)
{
    static auto *const players = new QHash<QString, QSound *>;
    QSound *&sound = (*players)[resource];
    if (!sound)
        sound = new QSound(resource);
    return sound;
}

} // namespace

Sound::Sound(const QString &resource, QObject *parent)
    : QObject(parent)
    , resource(resource)
    , sound(player(resource))
{
}

void Sound::play()
{
    ++count;
    sound->play();
    emit played();
}
