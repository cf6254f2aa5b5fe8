// The commands of the main window that belong to the shell itself: preferences, file
// maintenance, about and help.

#include "AboutU.h"
#include "DocumentWindows.h"
#include "DriveDirU.h"
#include "HelpU.h"
#include "MainU.h"
#include "MasterWindows.h"
#include "ReportCommands.h"
#include "StatusBarSink.h"
#include "mail/EMailSetupU.h"
#include "invoicing/DefTaxU.h"
#include "invoicing/StationaryU.h"
#include "core/Prompts.h"
#include "data/DataStore.h"
#include "reports/QtPrinter.h"
#include "reports/ReportState.h"
#include "reports/DocumentBatches.h"
#include "reports/SalesReports.h"
#include "reports/InventoryReports.h"
#include "reports/CustomerReports.h"
#include "data/FileMaintenance.h"
#include "data/Maintenance.h"
#include "data/Upgrade.h"
#include "import/ImportU.h"
#include "labels/LabelWindows.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFontDialog>
#include <QPrinter>

// Ties each menu action, looked up by its object name in m_commands, to its handler. Each name
// must be one that buildMenus created, because the action is looked up, not made here.
void TMain::connectCommands()
{
    // The handler is connected with this as context, so the connection ends when the main window
    // is destroyed.
    auto on = [this](const char *name, auto handler) {
        connect(m_commands.action(QLatin1String(name)), &QAction::triggered, this, handler);
    };
    on("actReportFont", [this] { ReportFontClick(); });
    on("actPrinterSetup", [this] { PrinterSetupClick(); });
    on("actSortByName", [this] { CustomerSortClick(true); });
    on("actSortByCompany", [this] { CustomerSortClick(false); });
    on("actFifo", [this] { InventoryMethodClick(true); });
    on("actLifo", [this] { InventoryMethodClick(false); });
    on("actCreditCardProcessing", [this] { CreditCardProcessingClick(); });
    on("actBackup", [this] { BackupClick(); });
    on("actRestore", [this] { RestoreClick(); });
    on("actReIndex", [this] { ReIndexClick(); });
    on("actPackData", [this] { PackDataClick(); });
    on("actUpgradeData", [this] { UpgradeDataClick(); });
    on("actEraseAllData", [this] { EraseAllDataClick(); });
    on("actExit", [this] { close(); });
    on("actAbout", [this] { AboutClick(); });
    on("actHelpContents", [this] { HelpContentsClick(); });
    // The master-file commands go to the window set built in the constructor.
    on("actCustomersEdit", [this] { m_masters->editCustomers(); });
    on("actCustomersDefineGroups", [this] { m_masters->defineGroups(); });
    on("actProductsDefine", [this] { m_masters->defineProducts(); });
    on("actPurchasesBuyEdit", [this] { m_masters->editPurchases(); });
    on("actLabelForms", [this] { m_masters->labelForms(); });
    on("actExportMergeFile", [this] { m_masters->exportMergeFile(); });
    // Customers and products share one import window, which is told which kind of file to import.
    on("actCustomersImport", [this] { m_import->run(import::ImportKind::Customers); });
    on("actProductsImport", [this] { m_import->run(import::ImportKind::Products); });
    on("actEMailSetup", [this] { m_emailSetup->run(); });
    on("actInvoiceAndTaxSetup", [this] { m_taxDef->run(); });
    on("actStationery", [this] { m_stationery->run(); });
    // Invoices "Edit" also stands behind the panel's "EMail\r\nInvoices"; Estimates "Edit"
    // behind "Edit\r\nQuotes".
    on("actInvoicesEdit", [this] {
        // The editors exist only after setDocuments. Until then this does nothing, and
        // updateMenuActionState keeps the action disabled.
        if (m_documents) m_documents->editInvoices();
    });
    on("actEstimatesEdit", [this] {
        if (m_documents) m_documents->editEstimates();
    });
    // on is captured by reference and used only while this method runs. Each handler gets its own
    // copy of the generator pointer. Every report goes through reports(), which builds the report
    // commands on the first call.
    auto report = [this, &on](const char *name, void (*generator)(reports::ReportRun &)) {
        on(name, [this, generator] { reports().run(generator); });
    };
    report("actSalesSummary", reports::SalesSummaryReport);
    report("actProductSummary", reports::SalesByProductReport);
    report("actProductBuyers", reports::ProductBuyersReport);
    report("actIncomeSummary", reports::DailyIncomeReport);
    report("actReceivableIncome", reports::ReceivablesReport);
    report("actTaxSummary", reports::TaxSummaryReport);
    report("actSalesByDept", reports::SalesByDepartmentReport);
    // Products, Inventory Purchases and Reports, Inventory
    report("actProductsPrint", reports::ProductListingReport);
    // Both purchase commands run the same generator.
    report("actPurchasesPrint", reports::PurchasingReport);
    report("actPurchasingHistory", reports::PurchasingReport);
    report("actInventoryReport", reports::InventoryAsOfReport);
    report("actCostOfGoodsSold", reports::CostOfGoodsSoldReport);
    report("actStockOnHand", reports::StockOnHandReport);
    // Reports, Customer Profile and Bulk Mail; File Maintenance, "Delete Customers"
    on("actProfileCustomers", [this] {
        // The profile report needs a choice besides the run, so it is wrapped in a lambda that
        // takes only the run.
        reports().run([](reports::ReportRun &r) {
            reports::CustomerProfileReport(r, reports::ProfileChoice::Customers);
        });
    });
    on("actProfileGroups", [this] {
        reports().run([](reports::ReportRun &r) {
            reports::CustomerProfileReport(r, reports::ProfileChoice::Groups);
        });
    });
    report("actComposeBulkEMail", reports::BulkEMail);
    report("actDeleteCustomers", reports::DeleteInactiveCustomers);
    // The document batches and the labels are wired in their own methods, after the commands
    // above.
    connectDocumentCommands();
    connectLabelCommands();
}

void TMain::connectDocumentCommands()
{
    using reports::BatchChoice;
    using reports::Delivery;
    using reports::InvoiceMode;
    // The std::function is copied into the handler, so each action keeps its own batch after this
    // method returns.
    auto batch = [this](const char *name, std::function<void(reports::ReportRun &)> run) {
        connect(m_commands.action(QLatin1String(name)), &QAction::triggered, this,
                [this, run] { reports().run(run); });
    };
    // [=] copies choice, mode and how into the batch, because the lambda runs long after this
    // call. Each action has its own fixed combination of the three.
    auto invoices = [&](const char *name, BatchChoice choice, InvoiceMode mode, Delivery how) {
        batch(name, [=](reports::ReportRun &r) { reports::InvoiceBatch(r, choice, mode, how); });
    };
    // This action and the next run the same batch, as do the two e-mail actions after them.
    invoices("actInvoicesPrint", BatchChoice::ByDates, InvoiceMode::Invoice, Delivery::Print);
    invoices("actReportsInvoicesPrintDates", BatchChoice::ByDates, InvoiceMode::Invoice,
             Delivery::Print);
    invoices("actInvoicesEMail", BatchChoice::ByDates, InvoiceMode::Invoice, Delivery::EMail);
    invoices("actReportsInvoicesEMailDates", BatchChoice::ByDates, InvoiceMode::Invoice,
             Delivery::EMail);
    invoices("actReportsInvoicesPrintSelected", BatchChoice::Chosen, InvoiceMode::Invoice,
             Delivery::Print);
    invoices("actReportsInvoicesEMailSelected", BatchChoice::Chosen, InvoiceMode::Invoice,
             Delivery::EMail);
    invoices("actReportsBillsPrintDue", BatchChoice::ByDates, InvoiceMode::Bill, Delivery::Print);
    invoices("actReportsBillsPrintSelected", BatchChoice::Chosen, InvoiceMode::Bill,
             Delivery::Print);
    invoices("actReportsBillsEMailDue", BatchChoice::ByDates, InvoiceMode::Bill, Delivery::EMail);
    invoices("actReportsBillsEMailSelected", BatchChoice::Chosen, InvoiceMode::Bill,
             Delivery::EMail);
    // The packing list batch takes only the run, so it is passed as it is.
    batch("actInvoicesPackingList", reports::PackingListBatch);
    batch("actEstimatesPrint",
          [](reports::ReportRun &r) { reports::EstimateBatch(r, Delivery::Print); });
    batch("actEstimatesEMail",
          [](reports::ReportRun &r) { reports::EstimateBatch(r, Delivery::EMail); });
    auto statements = [&](const char *name, BatchChoice choice, Delivery how) {
        batch(name, [=](reports::ReportRun &r) { reports::StatementBatch(r, choice, how); });
    };
    // Statements take no invoice mode, only how they are chosen and how they are delivered.
    statements("actReportsStatementsPrintDue", BatchChoice::ByDates, Delivery::Print);
    statements("actReportsStatementsPrintSelected", BatchChoice::Chosen, Delivery::Print);
    statements("actReportsStatementsEMailDue", BatchChoice::ByDates, Delivery::EMail);
    statements("actReportsStatementsEMailSelected", BatchChoice::Chosen, Delivery::EMail);

}

void TMain::connectLabelCommands()
{
    using labels::LabelKind;
    auto on = [this](const char *name, auto handler) {
        connect(m_commands.action(QLatin1String(name)), &QAction::triggered, this, handler);
    };
    // k is copied into each handler, which gives one label kind per action.
    auto kind = [&](const char *name, LabelKind k) { on(name, [this, k] { labels().run(k); }); };
    kind("actLabelsCustomers", LabelKind::SelectedCustomers);
    kind("actLabelsPastDue", LabelKind::PastDueBilling);
    kind("actLabelsStatements", LabelKind::BalanceDueStatements);
    kind("actLabelsGroups", LabelKind::CustomerGroups);
    kind("actEstimatesMailingLabels", LabelKind::Estimates);
    // Both invoice label actions open the dated invoice labels.
    on("actInvoicesLabels", [this] { labels().invoicesDated(); });
    on("actLabelsInvoicesDated", [this] { labels().invoicesDated(); });
}

void TMain::ReportFontClick()
{
    // Whatever the user pressed, the dialog's font becomes the report font (after Cancel the
    // unchanged one), and it is written to the settings.
    QFontDialog dialog(m_reportFont, this);
    dialog.setObjectName(QStringLiteral("reportFontDialog"));
    // exec blocks until the dialog closes, and result() then tells Accepted apart from Rejected.
    dialog.exec();
    m_reportFont = dialog.result() == QDialog::Accepted ? dialog.selectedFont() : m_reportFont;
    // setFont makes the window font follow the report font. The report state gets the font only
    // when one has been given.
    setFont(m_reportFont);
    if (m_report)
        m_report->reportFont = m_reportFont;
    // The family and point size are stored apart, and startUp reads them back in setUpReportFont.
    m_store.settings.FontName = m_reportFont.family();
    m_store.settings.FontSize = m_reportFont.pointSize();
    m_store.writeSettings();
}

void TMain::PrinterSetupClick()
{
    // What is accepted stays the current printer, with its settings, until the program ends.
    m_printer->setup(this);
}

void TMain::CustomerSortClick(bool byName)
{
    // checkPreferenceItems checks one item of each pair and unchecks the other. writeSettings
    // saves the choice at once.
    m_store.settings.ByCust = byName;
    checkPreferenceItems();
    m_store.writeSettings();
}

void TMain::InventoryMethodClick(bool fifo)
{
    m_store.settings.fifo = fifo;
    checkPreferenceItems();
    m_store.writeSettings();
}

// Passes false, where start-up passes true.
void TMain::ReIndexClick() { data::RebuildIndexes(m_store, *m_status, false); }

void TMain::PackDataClick() { data::PackAll(m_store, *m_status); }

void TMain::AboutClick()
{
    // The same about box is the start-up splash; startUp switches setStartup on for the splash and
    // off afterwards.
    m_about->setStartup(false);
    m_about->exec();
}

void TMain::HelpContentsClick() { m_help->showContents(); }

namespace {

// Shows the chooser prepared by the caller; its result (empty when cancelled).
QString choose(TDriveDir &chooser, const QString &title, const QString &confirm,
               const QString &start)
{
    // The chooser is shared by backup, restore, upgrade and the card folder, so each call sets the
    // title, the confirm caption and the start folder again.
    chooser.setTitle(title);
    chooser.setConfirmCaption(confirm);
    chooser.setStartDirectory(start);
    chooser.exec();
    return chooser.chosenDirectory();
}

} // namespace

void TMain::BackupClick()
{
    const QString dir = choose(*m_driveDir, QStringLiteral("Choose Backup Drive & Directory"),
                               QStringLiteral("Backup"), m_store.directory());
    // repaint draws the window at once, before the backup work starts.
    repaint();
    data::Backup(m_store, *m_status, dir);
}

void TMain::RestoreClick()
{
    const QString dir =
        choose(*m_driveDir, QStringLiteral("Choose Drive & Directory Containing BACKUP"),
               QStringLiteral("Restore"), m_store.directory());
    // The window is redrawn only when a folder was chosen.
    if (!dir.isEmpty()) repaint();
    data::Restore(m_store, *m_status, dir);
}

void TMain::UpgradeDataClick()
{
    // The default folders stand at the root of the file system; without them the chooser
    // starts in the working directory.
    const QString start = data::UpgradeStartDirectory(QStringLiteral("/"), m_store.directory());
    const QString dir = choose(
        *m_driveDir,
        QStringLiteral("Choose Drive & Directory Containing QLRI Version 1 or Corvale Version 4-5 "
                       "Data"),
        QStringLiteral("Upgrade"), start);
    // Cancel ends the command here, before any upgrade work.
    if (dir.isEmpty()) return;
    repaint();
    // busy records whether this method has set an override cursor that is still standing.
    bool busy = false;
    data::UpgradeData(m_store, *m_status, dir, [&busy](bool on) {
        // Repeated reports of the same state are ignored, so each setOverrideCursor gets exactly
        // one restore. For on, on, off, the cursor is set once and restored once.
        if (on == busy) return;
        if (on) QApplication::setOverrideCursor(Qt::WaitCursor);
        else QApplication::restoreOverrideCursor();
        busy = on;
    });
    // If the upgrade returns while still marked busy, the cursor is restored here so the wait
    // cursor does not stay.
    if (busy) QApplication::restoreOverrideCursor();
}

void TMain::EraseAllDataClick() { data::EraseAllData(m_store, *m_status); }

void TMain::CreditCardProcessingClick()
{
    // The folder shared with the card program. "Disable" switches card processing off.
    TDriveDir &chooser = *m_driveDir;
    // The cancel button becomes "Disable", and the note is shown, only for this use of the shared
    // chooser.
    chooser.setCancelCaption(QStringLiteral("Disable"));
    chooser.setNote(QStringLiteral(
        "The directory chosen must match the directory specified in your X-Charge Server "
        "Setup."));
    chooser.setNoteVisible(true);
    const QString current = m_store.settings.ChargeDir.trimmed();
    const QString dir = choose(chooser, QStringLiteral("Choose Credit Card Transaction Folder"),
                               QStringLiteral("Select"),
                               current.isEmpty() ? m_store.directory() : current);
    // Restored straight after the dialog closes, so later uses of the chooser show Cancel and no
    // note.
    chooser.setCancelCaption(QStringLiteral("Cancel"));
    chooser.setNoteVisible(false);
    // An empty result, from Disable or from closing the dialog, clears the folder and switches
    // card processing off.
    if (!dir.isEmpty()) {
        // The folder is kept with a trailing separator, as the card requests are built on it.
        QString folder = dir.trimmed();
        // For example, /data/charge becomes /data/charge/, while a folder that already ends in /
        // is kept as it is.
        if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
        m_store.settings.ChargeDir = folder;
        m_store.settings.Charge = true;
    } else {
        m_store.settings.ChargeDir.clear();
        m_store.settings.Charge = false;
    }
    // Saved in both branches, so the switch-off is stored too.
    m_store.writeSettings();
}
