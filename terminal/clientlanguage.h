#ifndef CLIENTLANGUAGE_H
#define CLIENTLANGUAGE_H

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTranslator>

class QAction;
class QMenu;

// The "Languages" sub-menu: tells which translation the trader chose; the
// main window installs it.
class ClientLanguage : public QObject
{
    Q_OBJECT

public:
    explicit ClientLanguage(QObject *parent = nullptr);

    void createLanguageMenu(QMenu *parentMenu);
    void setLanguage(const QString &languageFile);

signals:
    // The resource path of the chosen translation; empty for English.
    void languageChanged(QString languageFile);

private:
    QPointer<QMenu> languageMenu; // owned by the menu it was added to
    QAction *turkishAction = nullptr;
    QAction *englishAction = nullptr;
    QAction *arabicAction = nullptr;
    QTranslator translator;
};

#endif // CLIENTLANGUAGE_H
