#ifndef SOUND_H
#define SOUND_H

#include <QObject>
#include <QString>

class QSound;

// One of the terminal's sounds. Every play is counted and signalled, so that
// what the trader would have heard can be checked without a sound device.
class Sound : public QObject
{
    Q_OBJECT

public:
    Sound(const QString &resource, QObject *parent = nullptr);

    QString fileName() const { return resource; }
    int playCount() const { return count; }

public slots:
    void play();

signals:
    void played();

private:
    QString resource;
    QSound *sound = nullptr; // shared, lives as long as the process
    int count = 0;
};

#endif // SOUND_H
