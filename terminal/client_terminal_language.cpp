// The language switch of the main window.

#include "client_terminal.h"
#include "ui_client_terminal.h"

#include "plainmessagebox.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTranslator>

void Client_Terminal::switchLanguage(QString languageFile)
{
    // One translator for the whole run; the language is not remembered. After
    // a failed load none is installed, so the form goes back to English.
    static QTranslator *translator = new QTranslator(QCoreApplication::instance());
    QCoreApplication::removeTranslator(translator);
    if (!languageFile.isEmpty()) {
        if (translator->load(languageFile)) {
            QCoreApplication::installTranslator(translator);
        } else {
            qWarning() << "Failed to load translation file:" << languageFile;
            PlainMessageBox::warning(this, tr("Error"), tr("Failed to translate."), QMessageBox::Ok);
        }
    }
    // Only the form's own texts follow; the dialogs, the table headers and
    // the language menu keep the texts they were built with.
    ui->retranslateUi(this);
    // The form gives the account tree its designer header again, two
    // columns that would cut every entry short: the tree is built anew.
    loadAccountTree();
    updateWindowTitle();
}
