/*
 * Lists the main window's symbols with a check box each for its visibility, and shows one symbol's
 * details in a two-column table when it is clicked. A change of check state is written to the
 * symbol store at once. Without a Client_Terminal parent the list is not filled and neither slot
 * acts.
 */
#include "showsymboldialog.h"
#include "ui_showsymboldialog.h"

#include "client_terminal.h"
#include "numberformat.h"
#include "protocol.h"

#include <QListWidgetItem>
#include <QTableWidgetItem>

#include <cmath>

namespace {

// Significant digits of the contract size: 100000 shows as 100000, but 1234567 shows as
// 1.23457e+06.
constexpr int kContractSizeDigits = 6;

// An infinite or NaN size leaves its cell empty.
QString contractSize(double size)
{
    return std::isfinite(size) ? QString::number(size, 'g', kContractSizeDigits) : QString();
}

// The wire volume is scaled down by kVolumeScale into lots before it is formatted.
QString lots(qint64 wireVolume)
{
    return NumberFormat::volume(wireVolume / kVolumeScale);
}

} // namespace

ShowSymbolDialog::ShowSymbolDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui_ShowSymbolDialog)
{
    ui->setupUi(this);
    const QString title = tr("Show/Hide Symbols");
    Client_Terminal *window = terminal();
    if (!window) {
        setWindowTitle(title);
        return;
    }
    SymbolDataStorage &store = window->symbols();
    ui->listWidget->clear();
    for (const QString &symbol : store.symbolList()) {
        // The state is set before the item joins the list, so filling it
        // changes no symbol's visibility.
        auto *item = new QListWidgetItem(symbol);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(store.symbolInfo(symbol).visible ? Qt::Checked : Qt::Unchecked);
        ui->listWidget->addItem(item);
    }
    setWindowTitle(title);
}

ShowSymbolDialog::~ShowSymbolDialog()
{
    delete ui;
}

// Null when the parent is not the main window, which every caller checks before it reads the
// store.
Client_Terminal *ShowSymbolDialog::terminal() const
{
    return qobject_cast<Client_Terminal *>(parentWidget());
}

void ShowSymbolDialog::on_listWidget_itemChanged(QListWidgetItem *item)
{
    // Runs for every later change of an item, a click on its check box included, and writes the
    // new state to the store.
    if (Client_Terminal *window = terminal())
        window->symbols().setSymbolVisible(item->text(), item->checkState() == Qt::Checked);
}

void ShowSymbolDialog::on_listWidget_itemClicked(QListWidgetItem *item)
{
    Client_Terminal *window = terminal();
    if (!window)
        return;
    const SymbolInfo info = window->symbols().symbolInfo(item->text());
    // Info with an empty symbol name leaves the table showing what it showed before.
    if (info.symbol.isEmpty())
        return;
    // The labels and the values pair up by row, so both lists must keep the same length and order.
    const QStringList labels = { tr("Symbol"),        tr("Path"),           tr("Description"),
                                 tr("Digits"),        tr("Contract Size"),  tr("Minimal volume"),
                                 tr("Maximal volume"), tr("Step volume") };
    const QStringList values = { info.symbol,
                                 info.path,
                                 info.desc,
                                 QString::number(info.digits),
                                 contractSize(info.c_size),
                                 lots(info.min_vol),
                                 lots(info.max_vol),
                                 lots(info.step_vol) };
    QTableWidget *table = ui->tableWidget;
    // The table is refilled on every click, and each new item replaces the one that held its cell.
    table->setColumnCount(2);
    table->setRowCount(labels.size());
    for (int row = 0; row < labels.size(); ++row) {
        table->setItem(row, 0, new QTableWidgetItem(labels.at(row)));
        table->setItem(row, 1, new QTableWidgetItem(values.at(row)));
    }
}
