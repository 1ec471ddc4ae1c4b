#include "sound.h"

#include <QSound>

Sound::Sound(const QString &resource, QObject *parent)
    : QObject(parent)
    , resource(resource)
    , sound(new QSound(resource, this))
{
}

void Sound::play()
{
    ++count;
    sound->play();
    emit played();
}
