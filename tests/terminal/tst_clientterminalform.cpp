// The main window form: the actions, widgets and names that the main window,
// the saved window layouts and the language switch rely on.

#include "ui_client_terminal.h"

#include "formtesthelpers.h"
#include "testsupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QHeaderView>
#include <QIcon>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QTranslator>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using FormTestHelpers::findAction;

namespace {

// Substrings of the warnings Qt prints for a broken connect or for an on_ slot with no matching
// signal; used to check that setupUi runs silently.
const QStringList kConnectionWarnings = {QStringLiteral("QObject::connect"), QStringLiteral("connectSlotsByName"),
                                         QStringLiteral("No matching signal")};

// Every icon file the form names, under ":/icon/".
const QStringList kIconFiles = {
    QStringLiteral("candlestick.png"), QStringLiteral("change_password.png"), QStringLiteral("chart.png"),
    QStringLiteral("chat.ico"), QStringLiteral("check.png"), QStringLiteral("circuit.ico"),
    QStringLiteral("connect.png"), QStringLiteral("connected-green.png"), QStringLiteral("copy_trade.png"),
    QStringLiteral("crosshair.png"), QStringLiteral("cursor.png"), QStringLiteral("data_window.ico"),
    QStringLiteral("disconnect.png"), QStringLiteral("dollar.png"), QStringLiteral("download.ico"),
    QStringLiteral("fr.png"), QStringLiteral("fullscreen.ico"), QStringLiteral("geography.ico"),
    QStringLiteral("hline.png"), QStringLiteral("logout.png"), QStringLiteral("new-order.png"),
    QStringLiteral("ohlc.png"), QStringLiteral("open.png"), QStringLiteral("opendemo.png"),
    QStringLiteral("plus.ico"), QStringLiteral("print_preview.png"), QStringLiteral("print_setup.png"),
    QStringLiteral("printer.ico"), QStringLiteral("report.ico"), QStringLiteral("root-directory.png"),
    QStringLiteral("save.ico"), QStringLiteral("save_as_picture.ico"), QStringLiteral("saveas.ico"),
    QStringLiteral("toolbox.ico"), QStringLiteral("transfer.png"), QStringLiteral("trend line.png"),
    QStringLiteral("upload.ico"), QStringLiteral("vline.png"), QStringLiteral("wnd_cascade.png"),
    QStringLiteral("wnd_title.png"), QStringLiteral("zoom-in.png"), QStringLiteral("zoom-out.png"),
};

// A main window offering every slot the form reaches by name, each one
// recording that it ran.
class FormHost : public QMainWindow
{
    Q_OBJECT

public:
    // Names of the slots that ran, in call order; tests clear it before each trigger.
    QStringList calls;

public slots:
    // Slot names follow on_<objectName>_<signal>, which is how setupUi's connectSlotsByName finds
    // them; __func__ yields exactly that name for the comparison.
    void on_actionLogin_to_Trade_Account_triggered() { calls << QLatin1String(__func__); }
    void on_actionNew_Order_triggered() { calls << QLatin1String(__func__); }
    void on_actionExit_triggered() { calls << QLatin1String(__func__); }
    void on_actionTile_Windows_triggered() { calls << QLatin1String(__func__); }
    void on_actionCascade_triggered() { calls << QLatin1String(__func__); }
    void on_actionAbout_triggered() { calls << QLatin1String(__func__); }
    void on_actionCrosshair_triggered() { calls << QLatin1String(__func__); }
    void on_actionBar_Chart_triggered() { calls << QLatin1String(__func__); }
    void on_actionCandlesticks_triggered() { calls << QLatin1String(__func__); }
    void on_actionHorizontal_Line_triggered() { calls << QLatin1String(__func__); }
    void on_actionVertical_Line_triggered() { calls << QLatin1String(__func__); }
    void on_actionTrendline_triggered() { calls << QLatin1String(__func__); }
    void on_actionCursor_triggered() { calls << QLatin1String(__func__); }
    void on_actionFibonacciRetracement_triggered() { calls << QLatin1String(__func__); }
    // The only widget signal the form connects by name; selecting a row in the symbol table runs
    // it.
    void on_symbolTableWidget_itemSelectionChanged() { calls << QLatin1String(__func__); }
};

// Builds the form into a fresh FormHost. window is declared before ui, so it already exists when
// the constructor calls setupUi, and every widget setupUi creates is owned by window and freed
// with it.
struct BuiltForm
{
    std::unique_ptr<FormHost> window = std::make_unique<FormHost>();
    Ui::Client_Terminal ui;
    BuiltForm() { ui.setupUi(window.get()); }
};

// The entries of a menu or tool bar, separators as "|".
QStringList entries(const QWidget *container)
{
    QStringList names;
    const QList<QAction *> actions = container->actions();
    // Only the container's own actions are listed, so the buttons a tool bar makes for them do not
    // appear.
    for (const QAction *action : actions)
        names << (action->isSeparator() ? QStringLiteral("|") : action->objectName());
    return names;
}

QImage iconImage(const QIcon &icon, int side)
{
    // Renders the icon to an image of the given side, so two icons can be compared pixel by pixel.
    return icon.pixmap(QSize(side, side)).toImage();
}

// Answers no translation but notes every text asked for in the form's context.
class RecordingTranslator : public QTranslator
{
public:
    // Records the source text when the context is the form's, otherwise the context name.
    // Returning an empty string makes Qt fall back to the source text, so the form keeps its
    // English.
    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override
    {
        Q_UNUSED(disambiguation)
        Q_UNUSED(n)
        if (qstrcmp(context, "Client_Terminal") == 0)
            asked.insert(QString::fromUtf8(sourceText));
        else
            otherContexts.insert(QString::fromUtf8(context));
        return QString();
    }
    bool isEmpty() const override { return false; }

    // Mutable because translate is const.
    mutable QSet<QString> asked;
    mutable QSet<QString> otherContexts;
};

// Translates a few of the form's texts the way a language file would.
class SampleTranslator : public QTranslator
{
public:
    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override
    {
        Q_UNUSED(disambiguation)
        Q_UNUSED(n)
        if (qstrcmp(context, "Client_Terminal") != 0)
            return QString();
        // Built once. "F9" to "F10" shows that shortcuts are translated like any other text; texts
        // not listed stay in English.
        static const QHash<QString, QString> texts = {
            {QStringLiteral("&File"), QStringLiteral("&Dosya")},
            {QStringLiteral("Toolbox"), QStringLiteral("Araç Kutusu")},
            {QStringLiteral("New Order"), QStringLiteral("Yeni Emir")},
            {QStringLiteral("F9"), QStringLiteral("F10")},
            {QStringLiteral("Server"), QStringLiteral("Sunucu")},
            {QStringLiteral("History"), QStringLiteral("Geçmiş")},
        };
        return texts.value(QString::fromUtf8(sourceText));
    }
    bool isEmpty() const override { return false; }
};

} // namespace

class tst_ClientTerminalForm : public QObject
{
    Q_OBJECT

private slots:
    void placedActionsCarryTheirTextsShortcutsIconsAndStates_data();
    void placedActionsCarryTheirTextsShortcutsIconsAndStates();
    void catalogueHoldsEveryActionOnceInOrder();
    void catalogueEntriesCarryTheirTextsShortcutsAndIcons_data();
    void catalogueEntriesCarryTheirTextsShortcutsAndIcons();
    void everyIconShowsARealPictureAtToolBarSizes_data();
    void everyIconShowsARealPictureAtToolBarSizes();
    void persistentObjectNamesFindTheirWidgets_data();
    void persistentObjectNamesFindTheirWidgets();
    void menusAndToolBarsListTheirEntriesInOrder();
    void docksAreFixedInTheirAreasAndTabsStartOnHistoryAndSymbols();
    void tablesAndChartAreaHaveTheirSettings();
    void buildingConnectsEverySlotByNameWithoutWarnings();
    void shortcutsOfPlacedActionsFireAndOthersDoNothing();
    void aWindowWithANameKeepsIt();
    void everyTextGoesThroughTheTranslatorOfTheWindow();
    void aLanguageSwitchRetranslatesAndResetsOverwrittenTexts();
};

// One row per action placed in a menu or tool bar, with placedIn naming every holder. An empty
// toolTip means the tool tip is not checked, and an empty icon means the icon must be null.
void tst_ClientTerminalForm::placedActionsCarryTheirTextsShortcutsIconsAndStates_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QStringList>("placedIn");

    const auto row = [](const char *name, const char *text, const char *toolTip, const char *shortcut,
                        const char *icon, bool checkable, bool checked, bool enabled, bool visible,
                        const QStringList &placedIn) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(text) << QString::fromLatin1(toolTip)
                            << QString::fromLatin1(shortcut) << QString::fromLatin1(icon) << checkable << checked
                            << enabled << visible << placedIn;
    };
    const QStringList file = {QStringLiteral("menuFile")};
    const QStringList cursors = {QStringLiteral("cursorsToolBar")};
    const QStringList timeframes = {QStringLiteral("timeframeToolBar")};
    const QStringList trade = {QStringLiteral("tradeToolBar")};
    const QStringList connection = {QStringLiteral("connectionToolBar")};
    const QStringList chartStyle = {QStringLiteral("chartStyleToolBar")};

    // Connect to Trade server sits only in the File menu and repeats its text as its tool tip.
    row("actionLogin_to_Trade_Account", "Connect to Trade server", "Connect to Trade server", "",
        "connected-green.png", false, false, true, true, file);
    row("actionExit", "Exit", "", "", "logout.png", false, false, true, true, file);
    row("actionNew_Order", "New Order", "Place New Order", "F9", "new-order.png", false, false, true, true,
        {QStringLiteral("menuTools"), QStringLiteral("tradeToolBar")});
    row("actionTile_Windows", "Tile Windows", "", "", "wnd_cascade.png", false, false, true, true,
        {QStringLiteral("menuWindow"), QStringLiteral("tradeToolBar")});
    row("actionCascade", "Cascade", "", "", "wnd_title.png", false, false, true, true,
        {QStringLiteral("menuWindow"), QStringLiteral("tradeToolBar")});
    // About has no icon, so its icon must be null.
    row("actionAbout", "About", "", "", "", false, false, true, true, {QStringLiteral("menu_Help")});
    // Cursor is the one checkable action that starts checked; the other drawing tools start
    // unchecked.
    row("actionCursor", "Cursor", "Cursor", "", "cursor.png", true, true, true, true, cursors);
    row("actionCrosshair", "Crosshair", "Crosshair", "", "crosshair.png", true, false, true, true, cursors);
    row("actionVertical_Line", "Vertical Line", "", "", "vline.png", true, false, true, true, cursors);
    row("actionHorizontal_Line", "Horizontal Line", "", "", "hline.png", true, false, true, true, cursors);
    row("actionTrendline", "Trendline", "", "", "trend line.png", true, false, true, true, cursors);
    row("actionFibonacciRetracement", "Fibonacci Retracement", "", "", "fr.png", true, false, true, true, cursors);
    row("actionM1", "M1", "1 Minute chart", "", "", true, false, true, true, timeframes);
    row("actionM5", "M5", "5 Minutes", "", "", true, false, true, true, timeframes);
    row("actionM15", "M15", "15 minutes chart", "", "", true, false, true, true, timeframes);
    row("actionM30", "M30", "30 Minutes", "", "", true, false, true, true, timeframes);
    row("actionH1", "H1", "1 Hour", "", "", true, false, true, true, timeframes);
    row("actionH4", "H4", "4 Hours", "", "", true, false, true, true, timeframes);
    row("actionD1", "D1", "Daily", "", "", true, false, true, true, timeframes);
    row("actionW1", "W1", "Weekly", "", "", true, false, true, true, timeframes);
    row("actionMN", "MN", "Monthly", "", "", true, false, true, true, timeframes);
    row("actionZoomIn", "ZOOMIN", "Zoom In", "", "zoom-in.png", false, false, true, true, trade);
    row("actionZoomOut", "ZOOMOUT", "Zoom Out", "", "zoom-out.png", false, false, true, true, trade);
    row("actionConnect", "Connect", "", "", "connect.png", false, false, true, true, connection);
    row("actionDisconnect", "Disconnect", "", "", "disconnect.png", false, false, true, true, connection);
    row("actionOpenDemo", "Open Demo", "", "", "opendemo.png", false, false, true, true, connection);
    // Change Password starts disabled but visible, while Charts and Copy Trading below are both
    // disabled and hidden.
    row("actionChangePassword", "Change Password", "", "", "change_password.png", false, false, false, true,
        connection);
    row("actionChartView", "Charts", "", "", "chart.png", false, false, false, false, connection);
    row("actionCopyTrading", "Copy Trading", "", "", "copy_trade.png", false, false, false, false, connection);
    // Alt+1 and Alt+2 are parsed from text by QKeySequence in the test.
    row("actionBar_Chart", "Bar Chart", "", "Alt+1", "ohlc.png", false, false, true, true, chartStyle);
    row("actionCandlesticks", "Candlesticks", "", "Alt+2", "candlestick.png", false, false, true, true, chartStyle);
}

void tst_ClientTerminalForm::placedActionsCarryTheirTextsShortcutsIconsAndStates()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    QFETCH(QString, shortcut);
    QFETCH(QString, icon);
    QFETCH(bool, checkable);
    QFETCH(bool, checked);
    QFETCH(bool, enabled);
    QFETCH(bool, visible);
    QFETCH(QStringList, placedIn);

    BuiltForm form;
    QAction *action = findAction(form.window.get(), name);
    QVERIFY2(action, qPrintable(name));
    QCOMPARE(action->text(), text);
    // Only rows that give a tool tip check it, since an action without one reports its text as
    // tool tip.
    if (!toolTip.isEmpty())
        QCOMPARE(action->toolTip(), toolTip);
    // An empty string gives an empty sequence, so rows without a shortcut demand none.
    QCOMPARE(action->shortcut(), QKeySequence(shortcut));
    QCOMPARE(action->isCheckable(), checkable);
    QCOMPARE(action->isChecked(), checked);
    QCOMPARE(action->isEnabled(), enabled);
    QCOMPARE(action->isVisible(), visible);

    if (icon.isEmpty()) {
        QVERIFY(action->icon().isNull());
    } else {
        const QIcon file(QStringLiteral(":/icon/") + icon);
        QVERIFY(!action->icon().isNull());
        // A 16-pixel render must look like a picture, then the 32-pixel render must match the
        // resource file itself.
        QVERIFY(FormTestHelpers::looksLikeAPicture(iconImage(action->icon(), 16)));
        // The very file, not just some picture.
        QCOMPARE(iconImage(action->icon(), 32), iconImage(file, 32));
    }

    QStringList holders;
    const QList<QWidget *> widgets = action->associatedWidgets();
    for (const QWidget *widget : widgets) {
        // A tool bar also lists the button it made for the action.
        if (widget->inherits("QMenu") || widget->inherits("QToolBar"))
            holders << widget->objectName();
    }
    // Both lists are sorted, so a row may name its holders in any order.
    holders.sort();
    placedIn.sort();
    QCOMPARE(holders, placedIn);
}

void tst_ClientTerminalForm::catalogueHoldsEveryActionOnceInOrder()
{
    BuiltForm form;
    // Only actions parented directly to the window form the catalogue; 366 changes whenever an
    // action is added to or removed from the form.
    const QList<QAction *> actions = form.window->findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(actions.size(), 366);

    QSet<QString> names;
    for (const QAction *action : actions) {
        QVERIFY2(action->objectName().startsWith(QLatin1String("action")), qPrintable(action->objectName()));
        // Names must be unique and start with "action", and every action needs a text.
        QVERIFY2(!names.contains(action->objectName()), qPrintable(action->objectName()));
        names.insert(action->objectName());
        QVERIFY2(!action->text().isEmpty(), qPrintable(action->objectName()));
    }
    // Creation order is catalogue order: first, some landmarks, last.
    QCOMPARE(actions.first()->objectName(), QStringLiteral("actionClose"));
    QCOMPARE(actions.last()->objectName(), QStringLiteral("actionRelative_Strength_Index"));
    const auto position = [&](const char *name) {
        for (int i = 0; i < actions.size(); ++i) {
            if (actions.at(i)->objectName() == QLatin1String(name))
                return i;
        }
        return -1;
    };
    QVERIFY(position("actionExit") < position("actionEURUSD"));
    QVERIFY(position("actionMarket_Facilitation_Index") < position("actionAccelerator"));
    QVERIFY(position("actionBar_Chart") < position("action1_Minute"));
    QVERIFY(position("actionNew_Order") < position("actionTile_Windows"));
    QVERIFY(position("actionLatest_Beta_Version") < position("actionCursor"));

    // Outside the placed set nothing is checkable, disabled or hidden.
    for (const QAction *action : actions) {
        // An action with no associated widget sits in no menu or tool bar.
        if (!action->associatedWidgets().isEmpty())
            continue; // placed
        QVERIFY2(!action->isCheckable(), qPrintable(action->objectName()));
        QVERIFY2(action->isEnabled() && action->isVisible(), qPrintable(action->objectName()));
    }
}

// Entries outside the placed set, checked for text, shortcut and icon; an empty icon means the
// icon must be null.
void tst_ClientTerminalForm::catalogueEntriesCarryTheirTextsShortcutsAndIcons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<QString>("icon");

    const auto row = [](const char *name, const char *text, const char *shortcut, const char *icon) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromUtf8(text) << QString::fromLatin1(shortcut)
                            << QString::fromLatin1(icon);
    };
    // Texts read from the object name.
    row("actionSave_As", "Save As", "", "saveas.ico");
    // The name's underscores become spaces and a trailing number suffix is dropped: actionEURUSD_2
    // reads "EURUSD" and actionVolumes_4 reads "Volumes".
    row("actionEURUSD_2", "EURUSD", "", "");
    row("actionVolumes_4", "Volumes", "Ctrl+K", "");
    row("action1_Minute", "1 Minute", "", "");
    row("action2160p", "2160p", "", "");
    row("actionTriple_Exponential_Moving_Average_2", "Triple Exponential Moving Average", "", "");
    // Texts of their own.
    row("actionPrint_preview", "Print Preview", "", "print_preview.png");
    row("actionGBPUSD_H1_2", "GBPUSD,H1", "", "");
    // The name and the text differ here: the name has GBPPUSD, the text shows GBPUSD.
    row("actionGBPPUSD", "GBPUSD", "", "");
    row("actionChinese_Simplified", "Chinese (Simplified)", "", "");
    row("actionWilliams_Percent_Range_2", "Williams' Percent Range", "", "");
    row("actionAccumulation_Distribution", "Accumulation/Distribution", "", "");
    row("actionAwesome_Oscillator_2", "Awesome_Oscillator", "", "");
    row("actionBW_ZoneTrade", "BW-ZoneTrade", "", "");
    row("actionGator_2", "Gator_2", "", "");
    row("actionHeiken_ashi", "Heiken_ashi", "", "");
    row("action_3_Minutes", "3 Minutes", "", "");
    row("actionWhat_s_New", "What's New", "", "");
    row("actionVirtual_Hosting_for_24_7_trading", "Virtual Hosting for 24/7 trading", "", "");
    // The last action in the catalogue, shown with a short text unlike its long name.
    row("actionRelative_Strength_Index", "RSI", "", "");
    // Shortcuts and icons of the unplaced entries.
    row("actionClose", "Close", "Ctrl+F4", "");
    row("actionSave", "Save", "Ctrl+S", "save.ico");
    row("actionSave_as_Picture", "Save as Picture", "", "save_as_picture.ico");
    row("actionOpen_Data_Folder", "Open Data Folder", "Ctrl+Shift+D", "open.png");
    row("actionPrint", "Print", "Ctrl+P", "printer.ico");
    row("actionPrint_Setup", "Print Setup", "", "print_setup.png");
    row("actionOpen_an_Account", "Open an Account", "", "plus.ico");
    row("actionDeposit", "Deposit", "", "upload.ico");
    row("actionWithdrawal", "Withdrawal", "", "download.ico");
    row("actionLogin_to_Web_Trader", "Login to Web Trader", "", "geography.ico");
    row("actionNext", "Next", "Ctrl+F5", "");
    row("actionPrevious", "Previous", "Shift+F5", "");
    row("actionSave_2", "Save", "", "save.ico");
    row("actionStatus_Bar", "Status Bar", "", "check.png");
    row("actionSymbols", "Symbols", "Ctrl+U", "dollar.png");
    row("actionMarket_Watch", "Market Watch", "Ctrl+M", "transfer.png");
    row("actionData_Window", "Data Window", "Ctrl+D", "data_window.ico");
    row("actionToolbox", "Toolbox", "Ctrl+T", "toolbox.ico");
    row("actionStrategy_Tester", "Strategy Tester", "Ctrl+R", "circuit.ico");
    row("actionChats", "Chats", "Alt+M", "chat.ico");
    row("actionReports", "Reports", "Alt+E", "report.ico");
    row("actionFullscreen", "Fullscreen", "F11", "fullscreen.ico");
    row("actionNavigator", "Navigator", "Ctrl+N", "root-directory.png");
    row("actionTimeFrames", "TimeFrames", "", "check.png");
    row("actionDepth_of_Market", "Depth of Market", "Alt+B", "");
    row("actionIndicator_List", "Indicator List", "Ctrl+I", "");
    row("actionLine_Chart", "Line Chart", "Alt+3", "");
    row("actionGrid", "Grid", "Ctrl+G", "");
    row("actionTick_Volumes", "Tick Volumes", "Ctrl+L", "");
    // "+" and "-" parse as single-key shortcuts.
    row("actionZoom_In", "Zoom In", "+", "");
    row("actionZoom_Out", "Zoom Out", "-", "");
    row("actionStep_by_Step", "Step by Step", "F12", "");
    row("actionProperties", "Properties", "F8", "");
    row("actionObject_List", "Object List", "Ctrl+B", "");
    // Backspace and Del are key names that QKeySequence parses from portable text.
    row("actionDelete_Last", "Delete Last", "Backspace", "");
    row("actionDelete_All_Selected", "Delete All Selected", "Del", "");
    row("actionUndo_Delete", "Undo Delete", "Ctrl+Z", "");
    row("actionStrategy_Tester_Agents_Manager", "Strategy Tester Agents Manager", "F6", "");
    row("actionScript_Editor", "Script Editor", "F4", "");
    row("actionTask_Manager", "Task Manager", "F2", "");
    row("actionGlobal_Variables", "Global Variables", "F3", "");
    row("actionOptions", "Options", "Ctrl+O", "");
    row("actionHelp_Topics", "Help Topics", "F1", "");
}

void tst_ClientTerminalForm::catalogueEntriesCarryTheirTextsShortcutsAndIcons()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, shortcut);
    QFETCH(QString, icon);

    BuiltForm form;
    QAction *action = findAction(form.window.get(), name);
    QVERIFY2(action, qPrintable(name));
    QCOMPARE(action->text(), text);
    QCOMPARE(action->shortcut(), QKeySequence(shortcut));
    // A shortcut string that QKeySequence cannot parse also gives an empty sequence, and the
    // comparison above would then pass as empty against empty; this guards against that.
    if (!shortcut.isEmpty())
        QVERIFY(!action->shortcut().isEmpty());
    if (icon.isEmpty()) {
        QVERIFY(action->icon().isNull());
    } else {
        // Compared at 32 px against the resource file, so the action must carry that very icon.
        QCOMPARE(iconImage(action->icon(), 32), iconImage(QIcon(QStringLiteral(":/icon/") + icon), 32));
    }
}

void tst_ClientTerminalForm::everyIconShowsARealPictureAtToolBarSizes_data()
{
    QTest::addColumn<QString>("file");
    // One row per icon file, named after it.
    for (const QString &file : kIconFiles)
        QTest::newRow(qPrintable(file)) << file;
}

void tst_ClientTerminalForm::everyIconShowsARealPictureAtToolBarSizes()
{
    QFETCH(QString, file);
    const QIcon icon(QStringLiteral(":/icon/") + file);
    QVERIFY(!icon.isNull());
    // Both tool bar sizes must give a non-null pixmap of exactly the requested size that looks
    // like a picture.
    for (const int side : {16, 24}) {
        const QPixmap pixmap = icon.pixmap(QSize(side, side));
        QVERIFY2(!pixmap.isNull(), qPrintable(QStringLiteral("%1 at %2 px").arg(file).arg(side)));
        QCOMPARE(pixmap.size(), QSize(side, side));
        QVERIFY2(FormTestHelpers::looksLikeAPicture(pixmap.toImage()),
                 qPrintable(QStringLiteral("%1 at %2 px").arg(file).arg(side)));
    }
    // No two files show the same picture.
    const QImage mine = iconImage(icon, 32);
    // Each file is compared with all 41 others, so any two files with the same picture fail in
    // both of their rows.
    for (const QString &other : kIconFiles) {
        if (other != file)
            QVERIFY2(mine != iconImage(QIcon(QStringLiteral(":/icon/") + other), 32), qPrintable(other));
    }
}

// Object names that the saved window layouts and the main window look up; each must exist exactly
// once with its class.
void tst_ClientTerminalForm::persistentObjectNamesFindTheirWidgets_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    const auto row = [](const char *name, const char *className) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(className);
    };
    row("centralwidget", "QWidget");
    row("graphArea", "QMdiArea");
    row("menubar", "QMenuBar");
    row("menuFile", "QMenu");
    row("menuTools", "QMenu");
    row("menuWindow", "QMenu");
    row("menuView", "QMenu");
    row("menu_Help", "QMenu");
    row("statusbar", "QStatusBar");
    row("toolboxDockWidget", "QDockWidget");
    row("dockWidgetContents_36", "QWidget");
    row("tabWidget_3", "QTabWidget");
    row("tab_25", "QWidget");
    row("tradeTableWidget", "QTableWidget");
    row("tab_26", "QWidget");
    row("positionTableWidget", "QTableWidget");
    row("orderTableWidget", "QTableWidget");
    row("dealTableWidget", "QTableWidget");
    row("tab", "QWidget");
    row("netTableWidget", "QTableWidget");
    row("marketDockWidget", "QDockWidget");
    row("dockWidgetContents_37", "QWidget");
    row("txt_symbol", "QLineEdit");
    row("tabWidget", "QTabWidget");
    row("tab_7", "QWidget");
    row("symbolTableWidget", "QTableWidget");
    row("tab_8", "QWidget");
    row("accountTreeWidget", "QTreeWidget");
    row("cursorsToolBar", "QToolBar");
    row("timeframeToolBar", "QToolBar");
    row("tradeToolBar", "QToolBar");
    row("connectionToolBar", "QToolBar");
    row("chartStyleToolBar", "QToolBar");
}

void tst_ClientTerminalForm::persistentObjectNamesFindTheirWidgets()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    BuiltForm form;
    // findChildren searches all descendants, so a count of 1 means the name is unique anywhere in
    // the window.
    const QList<QWidget *> found = form.window->findChildren<QWidget *>(name);
    QCOMPARE(found.size(), 1);
    // inherits also accepts subclasses; on failure the actual class name is printed.
    QVERIFY2(found.first()->inherits(qPrintable(className)), found.first()->metaObject()->className());
}

void tst_ClientTerminalForm::menusAndToolBarsListTheirEntriesInOrder()
{
    BuiltForm form;
    const Ui::Client_Terminal &ui = form.ui;

    QStringList titles;
    const QList<QAction *> menus = ui.menubar->actions();
    for (const QAction *menu : menus)
        titles << menu->text();
    // Titles keep their & mnemonics.
    QCOMPARE(titles, QStringList({"&File", "&View", "&Tools", "&Window", "&Help"}));

    // A leading and a trailing separator: Qt collapses both in the shown menus.
    QCOMPARE(entries(ui.menuFile), QStringList({"|", "actionLogin_to_Trade_Account", "actionExit"}));
    QCOMPARE(entries(ui.menuTools), QStringList({"actionNew_Order", "|"}));
    QCOMPARE(entries(ui.menuWindow), QStringList({"actionTile_Windows", "actionCascade"}));
    // View is empty in the form; its entries, such as Markets and Toolbox in the main window test,
    // are added by code.
    QVERIFY(ui.menuView->actions().isEmpty());
    QCOMPARE(entries(ui.menu_Help), QStringList({"actionAbout"}));
    QVERIFY(ui.menuFile->separatorsCollapsible());

    QCOMPARE(entries(ui.cursorsToolBar),
             QStringList({"actionCursor", "actionCrosshair", "|", "actionVertical_Line", "actionHorizontal_Line",
                          "actionTrendline", "actionFibonacciRetracement"}));
    QCOMPARE(entries(ui.timeframeToolBar), QStringList({"actionM1", "actionM5", "actionM15", "actionM30", "actionH1",
                                                        "actionH4", "actionD1", "actionW1", "actionMN"}));
    QCOMPARE(entries(ui.tradeToolBar), QStringList({"actionNew_Order", "actionZoomIn", "actionZoomOut",
                                                    "actionTile_Windows", "actionCascade"}));
    QCOMPARE(entries(ui.connectionToolBar),
             QStringList({"actionConnect", "actionDisconnect", "actionOpenDemo", "actionChangePassword",
                          "actionChartView", "actionCopyTrading"}));
    QCOMPARE(entries(ui.chartStyleToolBar), QStringList({"actionBar_Chart", "actionCandlesticks"}));

    // All five in the top area, in this order and on one line.
    const QList<QToolBar *> bars = {ui.cursorsToolBar, ui.timeframeToolBar, ui.tradeToolBar, ui.connectionToolBar,
                                    ui.chartStyleToolBar};
    // Window titles as the form sets them, with three bars sharing "toolBar".
    const QStringList titlesOfBars = {"toolBar", "toolBar_2", "toolBar_3", "toolBar", "toolBar"};
    // 3000 px wide so all five bars fit on one row; the height is the form's own.
    form.window->resize(3000, 818);
    form.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.window.get()));
    for (int i = 0; i < bars.size(); ++i) {
        QCOMPARE(form.window->toolBarArea(bars[i]), Qt::TopToolBarArea);
        QVERIFY(!form.window->toolBarBreak(bars[i]));
        QCOMPARE(bars[i]->windowTitle(), titlesOfBars[i]);
        if (i > 0) {
            // Same y and rising x mean one row in the listed order, left to right.
            QCOMPARE(bars[i]->y(), bars[i - 1]->y());
            QVERIFY(bars[i]->x() > bars[i - 1]->x());
        }
    }
    // The time frame bar may be moved to any area, even though it starts at the top.
    QCOMPARE(ui.timeframeToolBar->allowedAreas(), Qt::AllToolBarAreas);
}

void tst_ClientTerminalForm::docksAreFixedInTheirAreasAndTabsStartOnHistoryAndSymbols()
{
    BuiltForm form;
    const Ui::Client_Terminal &ui = form.ui;

    QCOMPARE(form.window->dockWidgetArea(ui.toolboxDockWidget), Qt::BottomDockWidgetArea);
    QCOMPARE(form.window->dockWidgetArea(ui.marketDockWidget), Qt::RightDockWidgetArea);
    for (const QDockWidget *dock : {ui.toolboxDockWidget, ui.marketDockWidget}) {
        // With no features set, the user cannot close, move or float the docks.
        QCOMPARE(dock->features(), QDockWidget::NoDockWidgetFeatures);
        QVERIFY(!dock->isFloating());
    }
    QCOMPARE(ui.toolboxDockWidget->windowTitle(), QStringLiteral("Toolbox"));
    QCOMPARE(ui.toolboxDockWidget->minimumSize(), QSize(1090, 139));
    QCOMPARE(ui.toolboxDockWidget->font().pointSize(), 8);
    QCOMPARE(ui.marketDockWidget->windowTitle(), QStringLiteral("Markets"));
    QCOMPARE(ui.marketDockWidget->minimumSize(), QSize(193, 291));
    QCOMPARE(ui.marketDockWidget->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    QCOMPARE(ui.marketDockWidget->sizePolicy().verticalPolicy(), QSizePolicy::Preferred);

    // The toggle actions still hide and show a fixed dock.
    form.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.window.get()));
    ui.toolboxDockWidget->toggleViewAction()->trigger();
    QVERIFY(ui.toolboxDockWidget->isHidden());
    ui.toolboxDockWidget->toggleViewAction()->trigger();
    QVERIFY(ui.toolboxDockWidget->isVisible());

    // The form has three pages; the main window adds Journal later.
    QCOMPARE(ui.tabWidget_3->count(), 3);
    QCOMPARE(ui.tabWidget_3->tabText(0), QStringLiteral("Trade"));
    QCOMPARE(ui.tabWidget_3->tabText(1), QStringLiteral("History"));
    QCOMPARE(ui.tabWidget_3->tabText(2), QStringLiteral("Net Trade"));
    QCOMPARE(ui.tabWidget_3->widget(0), ui.tab_25);
    // History is the page the form starts on.
    QCOMPARE(ui.tabWidget_3->currentIndex(), 1);
    QCOMPARE(ui.tabWidget_3->tabPosition(), QTabWidget::North);
    QVERIFY(!ui.tabWidget_3->tabsClosable());

    QCOMPARE(ui.tabWidget->count(), 2);
    QCOMPARE(ui.tabWidget->tabText(0), QStringLiteral("Symbols"));
    QCOMPARE(ui.tabWidget->tabText(1), QStringLiteral("Accounts"));
    QCOMPARE(ui.tabWidget->currentIndex(), 0);

    // The three history tables share one page, side by side.
    QCOMPARE(ui.positionTableWidget->parentWidget(), ui.tab_26);
    QCOMPARE(ui.orderTableWidget->parentWidget(), ui.tab_26);
    QCOMPARE(ui.dealTableWidget->parentWidget(), ui.tab_26);
    QCOMPARE(ui.horizontalLayout_4->indexOf(ui.positionTableWidget), 0);
    QCOMPARE(ui.horizontalLayout_4->indexOf(ui.orderTableWidget), 1);
    QCOMPARE(ui.horizontalLayout_4->indexOf(ui.dealTableWidget), 2);
    // Visible only because the window is shown and History, the page holding these tables, is
    // current; the x comparison also needs the laid-out window.
    QVERIFY(ui.positionTableWidget->isVisible());
    QVERIFY(ui.orderTableWidget->x() > ui.positionTableWidget->x());

    // The market watch sits under its filter.
    QCOMPARE(ui.verticalLayout->indexOf(ui.txt_symbol), 0);
    QCOMPARE(ui.verticalLayout->indexOf(ui.tabWidget), 1);
    // One-pixel margins around the filter and the tabs; the grid below has neither margins nor
    // spacing.
    QCOMPARE(ui.verticalLayout->contentsMargins(), QMargins(1, 1, 1, 1));
    QCOMPARE(ui.gridLayout_3->contentsMargins(), QMargins());
    QCOMPARE(ui.gridLayout_3->spacing(), 0);
}

void tst_ClientTerminalForm::tablesAndChartAreaHaveTheirSettings()
{
    BuiltForm form;
    const Ui::Client_Terminal &ui = form.ui;

    // Size and title as the form sets them; the main window later replaces the title with "Client
    // Terminal".
    QCOMPARE(form.window->size(), QSize(1248, 818));
    QCOMPARE(form.window->windowTitle(), QStringLiteral("Client_Terminal"));
    QCOMPARE(form.window->centralWidget(), ui.centralwidget);
    QCOMPARE(ui.verticalLayout_2->contentsMargins(), QMargins());

    // Charts open as closable tabs along the bottom and are activated in stacking order.
    QCOMPARE(ui.graphArea->viewMode(), QMdiArea::TabbedView);
    QVERIFY(ui.graphArea->tabsClosable());
    QCOMPARE(ui.graphArea->tabPosition(), QTabWidget::South);
    QCOMPARE(ui.graphArea->activationOrder(), QMdiArea::StackingOrder);

    for (QTableWidget *table : QList<QTableWidget *>{ui.tradeTableWidget, ui.positionTableWidget, ui.orderTableWidget,
                                                     ui.dealTableWidget, ui.netTableWidget, ui.symbolTableWidget}) {
        // Tables start with no rows or columns; the code that fills them sets both.
        QCOMPARE(table->rowCount(), 0);
        QCOMPARE(table->columnCount(), 0);
        QCOMPARE(table->font().pointSize(), 8);
    }
    QCOMPARE(ui.netTableWidget->verticalHeader()->defaultSectionSize(), 21);
    // The symbol table is read-only and selects one whole row at a time.
    QCOMPARE(ui.symbolTableWidget->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(ui.symbolTableWidget->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(ui.symbolTableWidget->selectionBehavior(), QAbstractItemView::SelectRows);

    QCOMPARE(ui.accountTreeWidget->columnCount(), 2);
    QCOMPARE(ui.accountTreeWidget->headerItem()->text(0), QStringLiteral("Server"));
    QCOMPARE(ui.accountTreeWidget->headerItem()->text(1), QStringLiteral("Login"));

    // The geometry the form sets: 21 px tall across the form's full width.
    QCOMPARE(ui.menubar->geometry(), QRect(0, 0, 1248, 21));
    QCOMPARE(form.window->statusBar(), ui.statusbar);
}

void tst_ClientTerminalForm::buildingConnectsEverySlotByNameWithoutWarnings()
{
    // No BuiltForm here, because setupUi must run inside the collector's scope for its warnings to
    // be captured.
    FormHost window;
    Ui::Client_Terminal ui;
    {
        TestSupport::WarningCollector warnings(kConnectionWarnings);
        ui.setupUi(&window);
        QCOMPARE(warnings.warnings(), QStringList());
    }

    const QStringList byName = {
        "actionLogin_to_Trade_Account", "actionNew_Order", "actionExit", "actionTile_Windows", "actionCascade",
        "actionAbout", "actionCrosshair", "actionBar_Chart", "actionCandlesticks", "actionHorizontal_Line",
        "actionVertical_Line", "actionTrendline", "actionCursor", "actionFibonacciRetracement"};
    for (const QString &name : byName) {
        window.calls.clear();
        // Each of these actions must run exactly its own slot, once.
        QVERIFY2(FormTestHelpers::triggerAction(&window, name), qPrintable(name));
        QCOMPARE(window.calls, QStringList({QStringLiteral("on_%1_triggered").arg(name)}));
    }

    // Actions the main window wires itself reach no slot from the form.
    for (const char *name : {"actionConnect", "actionDisconnect", "actionZoomIn", "actionM1", "actionOpenDemo"}) {
        window.calls.clear();
        QVERIFY(FormTestHelpers::triggerAction(&window, QLatin1String(name)));
        // FormHost has no on_ slot for these, so nothing runs.
        QCOMPARE(window.calls, QStringList());
    }

    window.calls.clear();
    // Two rows so that row 1 exists; selecting it changes the selection once and so runs the slot
    // once.
    ui.symbolTableWidget->setRowCount(2);
    ui.symbolTableWidget->setColumnCount(1);
    ui.symbolTableWidget->setItem(1, 0, new QTableWidgetItem(QStringLiteral("EURUSD")));
    ui.symbolTableWidget->selectRow(1);
    QCOMPARE(window.calls, QStringList({QStringLiteral("on_symbolTableWidget_itemSelectionChanged")}));
}

void tst_ClientTerminalForm::shortcutsOfPlacedActionsFireAndOthersDoNothing()
{
    BuiltForm form;
    form.window->show();
    // Shortcuts fire only in an active window, so the test waits for activation.
    form.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.window.get()));

    // Spies on the named action, sends the key to the window and returns how many times the action
    // fired.
    const auto presses = [&](const char *name, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QSignalSpy spy(findAction(form.window.get(), QLatin1String(name)), &QAction::triggered);
        QTest::keyClick(form.window.get(), key, modifiers);
        return spy.count();
    };
    QCOMPARE(presses("actionNew_Order", Qt::Key_F9, Qt::NoModifier), 1);
    QCOMPARE(presses("actionBar_Chart", Qt::Key_1, Qt::AltModifier), 1);
    QCOMPARE(presses("actionCandlesticks", Qt::Key_2, Qt::AltModifier), 1);
    // Unplaced catalogue entries have shortcuts but no place to take them from.
    QCOMPARE(presses("actionSave", Qt::Key_S, Qt::ControlModifier), 0);
    QCOMPARE(presses("actionScript_Editor", Qt::Key_F4, Qt::NoModifier), 0);
    // Alt+3 belongs to Line Chart, next to the placed Alt+1 and Alt+2, yet it fires nothing.
    QCOMPARE(presses("actionLine_Chart", Qt::Key_3, Qt::AltModifier), 0);
}

void tst_ClientTerminalForm::aWindowWithANameKeepsIt()
{
    FormHost window;
    // setupUi gives the window the form's name only when it has none.
    window.setObjectName(QStringLiteral("terminalWindow"));
    Ui::Client_Terminal ui;
    ui.setupUi(&window);
    QCOMPARE(window.objectName(), QStringLiteral("terminalWindow"));
    // The same 366 actions are built whatever the window's name.
    QCOMPARE(window.findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly).size(), 366);
    QVERIFY(ui.chartStyleToolBar);
    QCOMPARE(ui.chartStyleToolBar->parentWidget(), &window);

    FormHost unnamed;
    Ui::Client_Terminal other;
    other.setupUi(&unnamed);
    QCOMPARE(unnamed.objectName(), QStringLiteral("Client_Terminal"));
}

void tst_ClientTerminalForm::everyTextGoesThroughTheTranslatorOfTheWindow()
{
    BuiltForm form;
    const Ui::Client_Terminal &ui = form.ui;
    RecordingTranslator translator;
    // Installed only around retranslateUi and removed right after, so no later test sees it.
    QVERIFY(QCoreApplication::installTranslator(&translator));
    form.ui.retranslateUi(form.window.get());
    QCoreApplication::removeTranslator(&translator);

    const QSet<QString> &asked = translator.asked;
    // The window title's text, Client_Terminal, is asked for too.
    QVERIFY(asked.contains(QStringLiteral("Client_Terminal")));
    const QList<QAction *> actions = form.window->findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly);
    for (const QAction *action : actions) {
        // Every action's text and, where one is set, its shortcut in portable text must go through
        // the translator.
        QVERIFY2(asked.contains(action->text()), qPrintable(action->objectName()));
        if (!action->shortcut().isEmpty())
            QVERIFY2(asked.contains(action->shortcut().toString(QKeySequence::PortableText)),
                     qPrintable(action->objectName()));
    }
    // Tool tips and other texts checked by name.
    for (const char *text : {"Place New Order", "1 Minute chart", "15 minutes chart", "Zoom Out", "ZOOMIN",
                             "Standard Deviation", "RSI"})
        QVERIFY2(asked.contains(QLatin1String(text)), text);
    // Menu titles go through the translator too.
    for (const QMenu *menu : {ui.menuFile, ui.menuView, ui.menuTools, ui.menuWindow, ui.menu_Help})
        QVERIFY2(asked.contains(menu->title()), qPrintable(menu->objectName()));
    // Dock titles, tab texts, tree header labels and tool bar titles.
    for (const char *text : {"Toolbox", "Trade", "History", "Net Trade", "Markets", "Symbols", "Accounts",
                             "Server", "Login", "toolBar", "toolBar_2", "toolBar_3"})
        QVERIFY2(asked.contains(QLatin1String(text)), text);
}

void tst_ClientTerminalForm::aLanguageSwitchRetranslatesAndResetsOverwrittenTexts()
{
    BuiltForm form;
    const Ui::Client_Terminal &ui = form.ui;
    // What the main window and the account tree put over the form's texts.
    form.window->setWindowTitle(QStringLiteral("Client Terminal"));
    ui.accountTreeWidget->setHeaderLabels({QStringLiteral("Logins")});
    // A page inserted by code before the form's pages keeps its own text.
    ui.tabWidget_3->insertTab(0, new QWidget, QStringLiteral("Journal"));

    SampleTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    form.ui.retranslateUi(form.window.get());
    QCoreApplication::removeTranslator(&translator);

    QCOMPARE(ui.menuFile->title(), QStringLiteral("&Dosya"));
    QCOMPARE(ui.toolboxDockWidget->windowTitle(), QStringLiteral("Araç Kutusu"));
    QCOMPARE(ui.actionNew_Order->text(), QStringLiteral("Yeni Emir"));
    // The translated "F10" replaces the shortcut, so a language file can move a shortcut.
    QCOMPARE(ui.actionNew_Order->shortcut(), QKeySequence(Qt::Key_F10));
    // retranslateUi finds the form's pages by widget, so the inserted Journal page shifts them
    // without being renamed.
    QCOMPARE(ui.tabWidget_3->tabText(0), QStringLiteral("Journal"));
    QCOMPARE(ui.tabWidget_3->tabText(ui.tabWidget_3->indexOf(ui.tab_26)), QStringLiteral("Geçmiş"));
    QCOMPARE(ui.accountTreeWidget->headerItem()->text(0), QStringLiteral("Sunucu"));

    // Back to the built-in texts, with no translator installed.
    form.ui.retranslateUi(form.window.get());
    // retranslateUi overwrites what code had set: the window title and the one-column header both
    // return to the form's texts, and the second header column is restored too.
    QCOMPARE(form.window->windowTitle(), QStringLiteral("Client_Terminal"));
    QCOMPARE(ui.accountTreeWidget->headerItem()->text(0), QStringLiteral("Server"));
    QCOMPARE(ui.accountTreeWidget->headerItem()->text(1), QStringLiteral("Login"));
    QCOMPARE(ui.menuFile->title(), QStringLiteral("&File"));
    // With no translator installed, the shortcut is back on F9.
    QCOMPARE(ui.actionNew_Order->shortcut(), QKeySequence(Qt::Key_F9));
    QCOMPARE(ui.tabWidget_3->tabText(ui.tabWidget_3->indexOf(ui.tab_26)), QStringLiteral("History"));
}

QTEST_MAIN(tst_ClientTerminalForm)
#include "tst_clientterminalform.moc"
