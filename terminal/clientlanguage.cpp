/*
 * Builds a "Languages" sub-menu of three mutually exclusive checkable actions, each emitting
 * languageChanged with a translation resource path (empty for English), and installs a chosen
 * translation through the one translator this object owns. createLanguageMenu builds the menu at
 * most once. setLanguage swaps the translation in place.
 */
#include "clientlanguage.h"

#include "plainmessagebox.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QDebug>
#include <QMenu>

namespace {
const char kTurkishFile[] = ":/translations/translations-turkish.qm";
const char kArabicFile[] = ":/translations/translations-arabic.qm";
} // namespace

ClientLanguage::ClientLanguage(QObject *parent)
    : QObject(parent)
{
}

void ClientLanguage::createLanguageMenu(QMenu *parentMenu)
{
    // A null menu, or a second call once the menu exists, adds nothing, so the actions and their
    // connections are never made twice.
    if (!parentMenu || languageMenu)
        return;

    // The group makes the actions exclusive: checking one unchecks the others.
    auto *group = new QActionGroup(this);
    group->setExclusive(true);

    turkishAction = new QAction(tr("Turkish"), this);
    englishAction = new QAction(tr("English"), this);
    arabicAction = new QAction(tr("Arabic"), this);
    for (QAction *action : {turkishAction, englishAction, arabicAction}) {
        action->setCheckable(true);
        group->addAction(action);
    }

    // Owned by the menu it extends, so that it goes with the window's menus.
    languageMenu = new QMenu(tr("Languages"), parentMenu);
    languageMenu->addAction(englishAction);
    languageMenu->addAction(turkishAction);
    languageMenu->addAction(arabicAction);
    parentMenu->addMenu(languageMenu);

    connect(turkishAction, &QAction::triggered, this,
            [this] { emit languageChanged(QLatin1String(kTurkishFile)); });
    connect(englishAction, &QAction::triggered, this, [this] { emit languageChanged(QString()); });
    connect(arabicAction, &QAction::triggered, this,
            [this] { emit languageChanged(QLatin1String(kArabicFile)); });
}

void ClientLanguage::setLanguage(const QString &languageFile)
{
    // Removing first means an empty path or a failed load leaves no translation installed, so
    // texts fall back to their source strings.
    QCoreApplication::removeTranslator(&translator);
    if (languageFile.isEmpty())
        return;
    if (translator.load(languageFile)) {
        QCoreApplication::installTranslator(&translator);
        return;
    }
    qWarning() << "Failed to load translation file:" << languageFile;
    PlainMessageBox::warning(nullptr, tr("Error"), tr("Failed to translate."), QMessageBox::Ok);
}
