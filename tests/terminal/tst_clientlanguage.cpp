/*
 * Exercises ClientLanguage, which adds a Languages submenu to a given menu and switches the
 * application's translation. Triggering an entry emits languageChanged with a resource path, which
 * is empty for English. setLanguage loads that .qm file so QCoreApplication::translate answers
 * from it, and an empty path removes it again. A file that fails to load shows an Error box,
 * prints a warning and drops the earlier translation. oneMessageTranslation writes a minimal .qm
 * file in memory, so the load tests do not depend on the shipped translation files.
 */
#include "clientlanguage.h"

#include "modalboxcloser.h"

#include <QAction>
#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The resource paths that languageChanged carries for the two translated entries.
const QString kTurkishFile = QStringLiteral(":/translations/translations-turkish.qm");
const QString kArabicFile = QStringLiteral(":/translations/translations-arabic.qm");

// Takes the submenu of the last action, because createLanguageMenu appends its Languages menu at
// the end of the given menu; yields null for an empty menu or a last action without a submenu.
QMenu *languagesMenu(const QMenu &view)
{
    const QList<QAction *> actions = view.actions();
    return actions.isEmpty() ? nullptr : actions.last()->menu();
}

// Returns the first entry whose text matches exactly, or null if none does.
QAction *entry(QMenu *languages, const QString &text)
{
    const QList<QAction *> actions = languages->actions();
    for (QAction *action : actions) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// A compiled translation with one message: the hash table and the message
// block of the .qm format, no context table, so the text matches in any context.
QByteArray oneMessageTranslation(const QByteArray &source, const QString &translation)
{
    // The hash the .qm lookup uses for a source text: each byte is shifted in four bits at a time,
    // the top four bits are folded back in and then cleared, and a result of 0 becomes 1.
    const auto elfHash = [](const QByteArray &text) {
        quint32 h = 0;
        for (const char c : text) {
            h = (h << 4) + static_cast<uchar>(c);
            const quint32 g = h & 0xf0000000;
            if (g)
                h ^= g >> 24;
            h &= ~g;
        }
        return h ? h : 1u;
    };
    QByteArray message;
    {
        // Scoped so the stream is finished with message before its size is read below.
        QDataStream out(&message, QIODevice::WriteOnly);
        // The length is in bytes, two per UTF-16 unit, so "Diller" gives 12.
        out << quint8(3) << quint32(translation.size() * 2); // translation, UTF-16 big endian
        for (const QChar c : translation)
            out << quint16(c.unicode());
        // The source is written as raw bytes after its byte length, with no terminating zero.
        out << quint8(6) << quint32(source.size()); // source text
        out.writeRawData(source.constData(), source.size());
        out << quint8(1); // end of message
    }
    QByteArray file;
    QDataStream out(&file, QIODevice::WriteOnly);
    const uchar magic[] = {0x3C, 0xB8, 0x64, 0x18, 0xCA, 0xEF, 0x9C, 0x95,
                           0xCD, 0x21, 0x1C, 0xBF, 0x60, 0xA1, 0xBD, 0xDD};
    out.writeRawData(reinterpret_cast<const char *>(magic), sizeof magic);
    // The length 8 covers the two 32-bit words written after it: the hash of the source and a
    // zero.
    out << quint8(0x42) << quint32(8) << elfHash(source) << quint32(0); // hashes
    // The message block was built first in its own buffer because its size must be written ahead
    // of it here.
    out << quint8(0x69) << quint32(message.size());                    // messages
    out.writeRawData(message.constData(), message.size());
    return file;
}

} // namespace

class TestClientLanguage : public QObject
{
    Q_OBJECT

private slots:
    void viewMenuGainsLanguagesWithEnglishFirstAndNothingChosen();
    void eachEntrySignalsItsTranslationFile_data();
    void eachEntrySignalsItsTranslationFile();
    void onlyTheLastChosenLanguageIsChecked();
    void languagesMenuGoesWithTheMenuItExtends();
    void aLoadedTranslationAppliesAndEnglishRemovesIt();
    void aTranslationThatCannotBeLoadedIsReportedAndLeavesEnglish();
};

void TestClientLanguage::viewMenuGainsLanguagesWithEnglishFirstAndNothingChosen()
{
    QMenu view(QStringLiteral("View"));
    view.addAction(QStringLiteral("Toolbar"));
    ClientLanguage language;
    language.createLanguageMenu(&view);

    // Toolbar plus exactly one new action proves a single entry was appended after the existing
    // one.
    QCOMPARE(view.actions().size(), 2);
    QMenu *languages = languagesMenu(view);
    QVERIFY(languages);
    QCOMPARE(languages->title(), QStringLiteral("Languages"));
    QStringList texts;
    const QList<QAction *> actions = languages->actions();
    for (QAction *action : actions) {
        texts << action->text();
        QVERIFY(action->isCheckable());
        QVERIFY(!action->isChecked());
    }
    QCOMPARE(texts, (QStringList{"English", "Turkish", "Arabic"}));
}

void TestClientLanguage::eachEntrySignalsItsTranslationFile_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("file");
    // English carries an empty path, meaning no file is loaded.
    QTest::newRow("English has no file: the built-in texts") << "English" << QString();
    QTest::newRow("Turkish") << "Turkish" << kTurkishFile;
    QTest::newRow("Arabic") << "Arabic" << kArabicFile;
}

void TestClientLanguage::eachEntrySignalsItsTranslationFile()
{
    QFETCH(QString, text);
    QFETCH(QString, file);
    QMenu view;
    ClientLanguage language;
    language.createLanguageMenu(&view);
    // The spy is created after the menu is built, so only the trigger's emission is counted.
    QSignalSpy changed(&language, &ClientLanguage::languageChanged);

    QAction *action = entry(languagesMenu(view), text);
    QVERIFY(action);
    action->trigger();

    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), file);
    QVERIFY(action->isChecked());
}

void TestClientLanguage::onlyTheLastChosenLanguageIsChecked()
{
    QMenu view;
    ClientLanguage language;
    language.createLanguageMenu(&view);
    QMenu *languages = languagesMenu(view);
    QSignalSpy changed(&language, &ClientLanguage::languageChanged);

    entry(languages, "Turkish")->trigger();
    entry(languages, "Arabic")->trigger();
    // The entries act as an exclusive group: triggering the checked one leaves it checked and
    // still emits, giving three signals in all.
    entry(languages, "Arabic")->trigger(); // again: stays chosen, signals again

    QVERIFY(!entry(languages, "English")->isChecked());
    QVERIFY(!entry(languages, "Turkish")->isChecked());
    QVERIFY(entry(languages, "Arabic")->isChecked());
    QCOMPARE(changed.count(), 3);
    QCOMPARE(changed.at(2).at(0).toString(), kArabicFile);

    entry(languages, "English")->trigger();
    QVERIFY(entry(languages, "English")->isChecked());
    QVERIFY(!entry(languages, "Arabic")->isChecked());
    // Returning to English signals the empty path and unchecks Arabic.
    QCOMPARE(changed.last().at(0).toString(), QString());
}

void TestClientLanguage::languagesMenuGoesWithTheMenuItExtends()
{
    auto *view = new QMenu;
    ClientLanguage language;
    language.createLanguageMenu(view);
    QPointer<QMenu> languages = languagesMenu(*view);
    QVERIFY(languages);

    delete view;
    // The Languages menu is destroyed with the menu it was added to, so no entry outlives the View
    // menu.
    QVERIFY(languages.isNull());
}

void TestClientLanguage::aLoadedTranslationAppliesAndEnglishRemovesIt()
{
    // The temporary folder and the .qm file in it are removed when the test ends.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("translations-test.qm")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(oneMessageTranslation("Failed to translate.", QStringLiteral("Çeviri başarısız.")));
    file.close();

    ClientLanguage language;
    language.setLanguage(file.fileName());
    // The test file has no context table, so its message is found under the Client_Terminal
    // context.
    QCOMPARE(QCoreApplication::translate("Client_Terminal", "Failed to translate."),
             QStringLiteral("Çeviri başarısız."));

    // Loading the file that is already active keeps the translation in place.
    language.setLanguage(file.fileName()); // the same file again changes nothing
    QCOMPARE(QCoreApplication::translate("Client_Terminal", "Failed to translate."),
             QStringLiteral("Çeviri başarısız."));

    // An empty path drops the translation, so translate hands back the source text.
    language.setLanguage(QString());
    QCOMPARE(QCoreApplication::translate("Client_Terminal", "Failed to translate."),
             QStringLiteral("Failed to translate."));
}

void TestClientLanguage::aTranslationThatCannotBeLoadedIsReportedAndLeavesEnglish()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("translations-test.qm")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(oneMessageTranslation("Languages", QStringLiteral("Diller")));
    file.close();

    ClientLanguage language;
    language.setLanguage(file.fileName());
    // Proves a translation is active before the failing load.
    QCOMPARE(QCoreApplication::translate("ClientLanguage", "Languages"), QStringLiteral("Diller"));

    // Dismisses the modal box the failed load shows and keeps its title and text; it must exist
    // before setLanguage runs, or the box would block the test.
    ModalBoxCloser closer;
    // Registered before the call, so the warning counts as expected rather than failing the test.
    QTest::ignoreMessage(QtWarningMsg,
                         "Failed to load translation file: \"/no/such/translations.qm\"");
    language.setLanguage(QStringLiteral("/no/such/translations.qm"));

    QCOMPARE(closer.title(), QStringLiteral("Error"));
    QCOMPARE(closer.text(), QStringLiteral("Failed to translate."));
    // The failed load also removed the earlier translation instead of keeping it.
    QCOMPARE(QCoreApplication::translate("ClientLanguage", "Languages"), QStringLiteral("Languages"));
}

QTEST_MAIN(TestClientLanguage)
#include "tst_clientlanguage.moc"
