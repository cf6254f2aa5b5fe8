/*
 * Builds and runs the main window. The constructor makes the menus, a central area with a bar of
 * six section buttons, and one centred panel for each CommandTree panel; the panel buttons mirror
 * their actions' enabled state and tooltip. updateMenuActionState enables only the commands named
 * in kAvailable, plus the document editors once setDocuments has given their documents. The first
 * show queues startUp, which holds input behind the splash, checks and locks the data directory,
 * reads the settings and rebuilds the indexes. The report commands and label windows are created
 * on first use and discarded whenever setReportState changes the state they share.
 */
#include "MainU.h"
#include "DocumentWindows.h"
#include "MasterWindows.h"
#include "ReportCommands.h"

#include "AboutU.h"
#include "DriveDirU.h"
#include "HelpU.h"
#include "StatusBarSink.h"
#include "labels/LabelWindows.h"
#include "invoicing/ChargeitU.h"
#include "invoicing/DefTaxU.h"
#include "invoicing/StationaryU.h"
#include "invoicing/EstimateU.h"
#include "invoicing/InvoiceU.h"
#include "mail/EMailSetupU.h"
#include "mail/EMailU.h"
#include "core/Prompts.h"
#include "data/DataStore.h"
#include "reports/QtPrinter.h"
#include "reports/ReportState.h"
#include "data/Maintenance.h"
#include "data/Upgrade.h"
#include "import/FmtDefU.h"
#include "import/ImportU.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QKeyEvent>
#include <QPrinterInfo>
#include <QSvgRenderer>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The client area: the background picture, stretched.
class Background final : public QWidget
{
public:
    // The picture is loaded once and drawn scaled to the full widget on each paint.
    explicit Background(QWidget *parent) : QWidget(parent), m_picture(QStringLiteral(":/images/background.svg")) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        m_picture.render(&painter, rect());
    }

private:
    QSvgRenderer m_picture;
};

// Captions break lines with CR LF; a button breaks them with LF. "&&" stays: Qt shows one "&".
QString display(QString caption)
{
    // For example, "Invoice\r\nProcessing" becomes "Invoice\nProcessing".
    return caption.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

struct Section
{
    const char *objectName;
    const char *caption;
    const char *icon;
};

// One entry per section button. The order matters: showSection(i) shows the panel at the same
// index in m_panels.
const Section kSections[] = {
    {"btnSectionInvoices", "Invoice\r\nProcessing", ":/images/section-invoices.svg"},
    {"btnSectionCustomers", "Customers", ":/images/section-customers.svg"},
    {"btnSectionProducts", "Product\r\nDefinitions", ":/images/section-products.svg"},
    {"btnSectionPurchases", "Inventory\r\nPurchases", ":/images/section-purchases.svg"},
    {"btnSectionReports", "Reports", ":/images/section-reports.svg"},
    {"btnSectionEstimates", "Quotes &&\r\nEstimates", ":/images/section-estimates.svg"},
};

// The commands that work in this version; every other menu item and panel button is disabled
// and says so.
const char *const kAvailable[] = {
    "actReportFont", "actPrinterSetup", "actSortByName", "actSortByCompany", "actFifo",
    "actLifo", "actCreditCardProcessing", "actBackup", "actRestore", "actReIndex",
    "actPackData", "actUpgradeData", "actEraseAllData", "actExit", "actAbout", "actHelpContents",
    "actCustomersEdit", "actCustomersDefineGroups", "actProductsDefine", "actPurchasesBuyEdit",
    "actLabelForms", "actExportMergeFile", "actCustomersImport", "actProductsImport",
    "actEMailSetup",
    // Reports, Sales
    "actSalesSummary", "actProductSummary", "actProductBuyers", "actIncomeSummary",
    "actReceivableIncome", "actTaxSummary", "actSalesByDept",
    // Customer documents and statements, and the setup of invoices and stationery
    "actStationery", "actInvoiceAndTaxSetup", "actInvoicesPrint", "actInvoicesEMail", "actInvoicesPackingList", "actEstimatesPrint",
    "actEstimatesEMail", "actReportsInvoicesPrintDates", "actReportsInvoicesPrintSelected",
    "actReportsInvoicesEMailDates", "actReportsInvoicesEMailSelected", "actReportsBillsPrintDue",
    "actReportsBillsPrintSelected", "actReportsBillsEMailDue", "actReportsBillsEMailSelected",
    "actReportsStatementsPrintDue", "actReportsStatementsPrintSelected",
    "actReportsStatementsEMailDue", "actReportsStatementsEMailSelected",

    // Products and Inventory Purchases "Print", Reports, Inventory
    "actProductsPrint", "actPurchasesPrint", "actInventoryReport", "actCostOfGoodsSold",
    "actStockOnHand", "actPurchasingHistory",
    // Customer profile, bulk e-mail and the deletion of inactive customers
    "actProfileCustomers", "actProfileGroups", "actComposeBulkEMail", "actDeleteCustomers",

    // Labels
    "actInvoicesLabels", "actEstimatesMailingLabels", "actLabelsCustomers",
    "actLabelsInvoicesDated", "actLabelsPastDue", "actLabelsStatements", "actLabelsGroups",
};

} // namespace

// Each help callback captures this, so help can be opened from any of these windows.
TMain::TMain(data::DataStore &store, core::Prompts &prompts, std::function<void()> exitProgram,
             QWidget *parent)
    : QMainWindow(parent), m_store(store), m_prompts(prompts),
      m_exitProgram(std::move(exitProgram)), m_status(new StatusBarSink(this)),
      m_about(new TAboutForm(this)), m_driveDir(new TDriveDir(prompts, this)),
      m_help(new THelp(this)),
      m_masters(std::make_unique<MasterWindows>(
          store, *m_status, [this](int topic) { m_help->showTopic(topic); }, this)),
      m_importContext{store, m_masters->picker(), [this](int topic) { m_help->showTopic(topic); }},
      m_fmtDef(new TFmtDef(m_importContext, this)),
      m_import(new TImport(store, m_masters->picker(), *m_fmtDef,
                           [this](int topic) { m_help->showTopic(topic); }, this)),
      m_email(new TEMailF(store, {}, {}, this)),
      m_emailSetup(new TEMailSetup(
          store, {}, [this](int topic) { m_help->showTopic(topic); }, this)),
      m_taxDef(new TTaxDef(store, [this](int topic) { m_help->showTopic(topic); }, this)),
      m_stationery(new TStationary(store, [this](int topic) { m_help->showTopic(topic); }, this)),
      m_printer(std::make_unique<reports::QtPrinterSource>())
{
    setObjectName(QStringLiteral("TMain"));
    setWindowTitle(QStringLiteral("Quillory"));
    setStatusBar(m_status);
    // The menus are built first, because the central area and connectCommands both look up actions
    // by name.
    m_commands.buildMenus(menuBar(), this);
    buildCentralArea();
    connectCommands();
    updateMenuActionState();
    // The window font is the report font until startUp reads the stored font.
    m_reportFont = font();
    resize(900, 600);
    setMinimumSize(760, 480);
}

TMain::~TMain() = default;

void TMain::buildCentralArea()
{
    auto *central = new Background(this);
    central->setObjectName(QStringLiteral("background"));
    setCentralWidget(central);

    m_buttonBar = new QWidget(central);
    m_buttonBar->setObjectName(QStringLiteral("sectionBar"));
    m_buttonBar->setAutoFillBackground(true);
    auto *bar = new QHBoxLayout(m_buttonBar);
    bar->setContentsMargins(4, 4, 4, 4);
    bar->setSpacing(4);
    // The count of 6 matches the entries in kSections.
    for (int i = 0; i < 6; ++i) {
        auto *b = new QToolButton(m_buttonBar);
        b->setObjectName(QLatin1String(kSections[i].objectName));
        b->setText(display(QLatin1String(kSections[i].caption)));
        b->setIcon(QIcon(QLatin1String(kSections[i].icon)));
        b->setIconSize(QSize(32, 32));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // i is copied so that each button shows its own section.
        connect(b, &QToolButton::clicked, this, [this, i] { showSection(i); });
        bar->addWidget(b);
        m_sectionButtons.append(b);
    }

    for (const CommandTree::Panel &def : CommandTree::panels()) {
        auto *panel = new QFrame(central);
        panel->setObjectName(def.objectName);
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setAutoFillBackground(true);
        auto *layout = new QVBoxLayout(panel);
        layout->setContentsMargins(18, 12, 18, 18);
        auto *title = new QLabel(def.title, panel);
        title->setObjectName(def.objectName + QStringLiteral("Title"));
        QFont f = title->font();
        // Each panel title is 1.4 times the base size and bold.
        f.setPointSizeF(f.pointSizeF() * 1.4);
        f.setBold(true);
        title->setFont(f);
        title->setAlignment(Qt::AlignHCenter);
        layout->addWidget(title);
        auto *grid = new QGridLayout;
        grid->setSpacing(10);
        // Panels with more than five buttons wrap into four columns; smaller ones use a single
        // row. For 7 buttons the columns are 4, so the sixth button (n = 5) goes to row 1, column
        // 1; with 3 buttons there are 3 columns in one row.
        const int columns = def.buttons.size() > 5 ? 4 : int(def.buttons.size());
        int n = 0;
        for (const auto &bd : def.buttons) {
            auto *b = new QToolButton(panel);
            b->setObjectName(bd.objectName);
            b->setText(display(bd.caption));
            b->setMinimumSize(110, 56);
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            // A button with no action of its own opens a drop-down whose items trigger the named
            // actions.
            if (bd.action.isEmpty()) {
                auto *menu = new QMenu(b);
                menu->setObjectName(bd.objectName + QStringLiteral("Menu"));
                menu->setToolTipsVisible(true);
                for (const auto &[caption, actionName] : bd.dropDown) {
                    QAction *target = m_commands.action(actionName);
                    QAction *item = menu->addAction(caption);
                    item->setObjectName(bd.objectName + QStringLiteral("_") + actionName);
                    connect(item, &QAction::triggered, target, &QAction::trigger);
                    // The drop-down items follow their command's state.
                    auto follow = [item, target] {
                        item->setEnabled(target->isEnabled());
                        item->setToolTip(target->toolTip());
                    };
                    connect(target, &QAction::changed, item, follow);
                    // Called once now, because changed fires only on later changes to the action.
                    follow();
                }
                b->setMenu(menu);
                b->setPopupMode(QToolButton::InstantPopup);
            } else {
                QAction *target = m_commands.action(bd.action);
                connect(b, &QToolButton::clicked, target, &QAction::trigger);
                auto follow = [b, target] {
                    b->setEnabled(target->isEnabled());
                    b->setToolTip(target->toolTip());
                };
                connect(target, &QAction::changed, b, follow);
                // As with the drop-down items, the button takes its state now and again whenever
                // its action changes.
                follow();
            }
            grid->addWidget(b, n / columns, n % columns);
            ++n;
        }
        layout->addLayout(grid);
        panel->adjustSize();
        // Every panel starts hidden; showSection shows one at a time.
        panel->hide();
        m_panels.append(panel);
    }
}

void TMain::updateMenuActionState()
{
    // Each name is compared against the whole of kAvailable, so the order of that list does not
    // matter.
    for (QAction *a : m_commands.actions()) {
        bool available = false;
        for (const char *name : kAvailable)
            if (a->objectName() == QLatin1String(name)) available = true;
        // Printer setup also needs a printer, which startUp detects.
        if (a->objectName() == QLatin1String("actPrinterSetup")) available = available && m_hasPrinter;
        // The invoice and estimate editors, once the documents they work on are given.
        if (a->objectName() == QLatin1String("actInvoicesEdit")
            || a->objectName() == QLatin1String("actEstimatesEdit"))
            available = m_documents != nullptr;
        // A disabled action gets the "not available" tooltip, and the panel buttons and drop-down
        // items follow it through changed.
        a->setEnabled(available);
        a->setToolTip(available ? QString()
                                : QStringLiteral("This function is not available yet."));
    }
    // Replaces the generic tooltip when the only reason for disabling is the missing printer.
    if (!m_hasPrinter)
        m_commands.action(QStringLiteral("actPrinterSetup"))
            ->setToolTip(QStringLiteral("No printer is installed."));
}

void TMain::setDocuments(invoicing::Documents &documents)
{
    auto showHelp = [this](int topic) { m_help->showTopic(topic); };
    // Building DocumentWindows registers the invoice and estimate editors with the shared picker.
    m_documents = std::make_unique<DocumentWindows>(m_store, documents, m_masters->picker(),
                                                    *m_status, showHelp, this);
    m_chargeit = new TChargeit(m_store, this);
    m_charge = std::make_unique<ChargeContext>(ChargeContext{m_store, *m_chargeit, showHelp});
    // The editors' buttons whose work belongs to the documents, labels and card processing.
    using invoicing::DocumentAction;
    TInvoice &invoice = m_documents->invoiceEditor();
    // These handlers keep a reference to documents, so documents must outlive this window's
    // editors.
    invoice.setAction(DocumentAction::Print,
                      [this, &documents] { reports().printInvoice(documents.invoice); });
    invoice.setAction(DocumentAction::EMail,
                      [this, &documents] { reports().emailInvoice(documents.invoice); });
    invoice.setAction(DocumentAction::PackingList,
                      [this, &documents] { reports().packingList(documents.invoice); });
    invoice.setAction(DocumentAction::Labels,
                      [this, &documents] { labels().invoiceOnScreen(documents.invoice); });
    invoice.setAction(DocumentAction::ProcessCard,
                      [this, &documents] { ProcessCard(*m_charge, documents.invoice); });
    TEstimate &estimate = m_documents->estimateEditor();
    estimate.setAction(DocumentAction::Print,
                       [this, &documents] { reports().printEstimate(documents.estimate); });
    estimate.setAction(DocumentAction::EMail,
                       [this, &documents] { reports().emailEstimate(documents.estimate); });
    // Run again so that the invoice and estimate edit commands become enabled.
    updateMenuActionState();
}

void TMain::showSection(int index)
{
    // Only the chosen button stays checked.
    for (int i = 0; i < m_sectionButtons.size(); ++i) m_sectionButtons[i]->setChecked(i == index);
    for (QFrame *p : m_panels) p->hide();
    m_section = index;
    // value() returns null when the index is out of range, so then no panel is shown.
    if (QFrame *p = m_panels.value(index)) p->show();
    layoutPanels();
}

void TMain::layoutPanels()
{
    QWidget *area = centralWidget();
    if (!area || !m_buttonBar) return;
    // The bar spans the width less one pixel on each side, at its preferred height.
    m_buttonBar->setGeometry(1, 0, area->width() - 2, m_buttonBar->sizeHint().height());
    const int top = m_buttonBar->height();
    const int space = area->height() - top;  // the status bar lies outside the central area
    for (QFrame *p : m_panels) {
        const QSize s = p->sizeHint();
        p->resize(s);
        // Centres each panel in the space below the bar. For an area of 900×560, a bar 60 high and
        // a panel of 400×300, the panel goes to (250, 160). Hidden panels are placed too, so
        // showing one needs no new layout.
        p->move((area->width() - s.width()) / 2, top + (space - s.height()) / 2);
    }
}

void TMain::keyPressEvent(QKeyEvent *event)
{
    // F1 anywhere in the window (the section buttons and panels do not take it).
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        // During start-up F1 is swallowed without showing help.
        if (!m_startingUp) m_help->showTopic(kHelpTopic);
        return;
    }
    // Enter on a focused section or command button presses it, as Space does (the buttons
    // leave Enter to the window); a button with a drop-down menu opens it.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !m_startingUp) {
        if (auto *button = qobject_cast<QToolButton *>(focusWidget());
            button && button->isEnabled() && button->isVisible()) {
            if (button->menu())
                button->showMenu();
            else
                button->click();
            // A handled Enter does not reach QMainWindow.
            return;
        }
    }
    QMainWindow::keyPressEvent(event);
}

void TMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The panels are re-centred after the base class has resized the central area.
    layoutPanels();
}

void TMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Only the first show starts up.
    if (m_started) return;
    m_started = true;
    // Start-up runs once the window is on screen.
    QMetaObject::invokeMethod(this, [this] { startUp(); }, Qt::QueuedConnection);
}

bool TMain::startUp()
{
    // Also set here, so calling startUp directly keeps a later first show from queuing it again.
    m_started = true;
    layoutPanels();
    m_version = QCoreApplication::applicationVersion();
    m_about->setVersionText(m_version);
    m_startingUp = true;
    holdInput(true);
    m_about->setStartup(true);
    m_about->show();
    m_about->repaint();
    QElapsedTimer shown;
    // The splash time counts from here, so the checks below use up part of the minimum display
    // time.
    shown.start();

    if (!m_store.CheckTableFiles()) {
        m_prompts.information(
            QStringLiteral("Database files not found in startup directory\r\n"
                           "Program must be started from the directory containing the data "
                           "files."));
        // Each start-up failure here asks the program to exit and returns false.
        m_exitProgram();
        return false;
    }
    // One copy of the program per data directory: a second would change the tables under
    // the first one's feet.
    if (!m_store.lockDirectory()) {
        m_prompts.information(
            QStringLiteral("Quillory is already running on the data files in this directory.\r\n"
                           "Only one copy of the program may use them at a time."));
        m_exitProgram();
        return false;
    }
    // The engine is started only after the directory lock is taken.
    m_store.startEngine();
    // A damaged table is named now, not when a command first opens it.
    if (!m_store.CheckTableHeaders()) return false;
    if (!readSettings()) return false;
    // Passes true, where the menu's re-index passes false.
    data::RebuildIndexes(m_store, *m_status, true);
    data::ReportUnfinishedUpgrade(m_store);
    setWindowTitle(QStringLiteral("Quillory ") + m_version);
    // A pack left pending from before start-up is cleared.
    m_store.packPending = false;
    setUpReportFont();
    // A printer counts as present if there is a default printer or any printer is listed.
    m_hasPrinter = !QPrinterInfo::defaultPrinter().isNull() ||
                   !QPrinterInfo::availablePrinterNames().isEmpty();
    updateMenuActionState();
    checkPreferenceItems();
    // Keeps the splash up for at least kSplashMilliseconds. Events are handled in 20 ms slices
    // with 10 ms sleeps, so the window stays responsive without spinning.
    while (shown.elapsed() < kSplashMilliseconds) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    m_about->hide();
    m_about->setStartup(false);
    m_startingUp = false;
    holdInput(false);
    // The first section, invoices, is shown once start-up ends.
    showSection(0);
    emit startedUp();
    return true;
}

bool TMain::readSettings()
{
    // A failed open returns false, and startUp then stops.
    if (!m_store.OpenQLR3A()) return false;
    // A settings table without its record would fail on every setting read from it.
    if (d4recCountDo(m_store.data(data::TableId::QLR3A)) < 1) {
        m_store.failOpen(QStringLiteral("QLR3A.DBF"),
                         QStringLiteral("The table holds no settings record."));
        return false;
    }
    // Once loaded, the settings stay in memory and closeAll releases the table.
    m_store.LoadQLR3A();
    m_store.closeAll();
    return true;
}

void TMain::holdInput(bool held)
{
    // The menus and the section buttons are disabled while the splash shows: clicks and keys
    // made meanwhile are dropped, not run in the middle of start-up. (The window itself stays
    // enabled, or the messages start-up may show could not be answered.)
    menuBar()->setEnabled(!held);
    if (QWidget *area = centralWidget()) area->setEnabled(!held);
}

void TMain::setUpReportFont()
{
    // The report font and the window font are one: the settings change both.
    QFont f = font();
    const QString face = m_store.settings.FontName.trimmed();
    // An empty face name keeps the window's family, and a size of zero or less keeps its size.
    if (!face.isEmpty()) f.setFamily(face);
    if (m_store.settings.FontSize > 0) f.setPointSize(m_store.settings.FontSize);
    m_reportFont = f;
    setFont(f);
    if (m_report)
        m_report->reportFont = f;
}

void TMain::setReportState(reports::ReportState *report)
{
    m_report = report;
    // Both objects were built over the old state, so they are dropped and rebuilt on next use. The
    // labels go first, because they were built from the report commands' state and windows.
    m_labels.reset();
    m_reports.reset();
    if (m_report) {
        // The given state gets this window's printer and font.
        m_report->printer = m_printer.get();
        m_report->reportFont = m_reportFont;
    }
}

ReportCommands &TMain::reports()
{
    if (!m_reports) {
        // Without a given state, the window's own state is used, filled here with the printer,
        // font and locale.
        reports::ReportState &state = m_report ? *m_report : m_ownReport;
        if (!m_report) {
            m_ownReport.printer = m_printer.get();
            m_ownReport.reportFont = m_reportFont;
            m_ownReport.locale = m_store.locale;
        }
        m_reports = std::make_unique<ReportCommands>(m_store, state, *m_status,
                                                     m_masters->picker(), *m_email,
                                                     m_masters->groupChooser(), this);
    }
    return *m_reports;
}

LabelWindows &TMain::labels()
{
    // Building the labels calls reports(), so the report commands are created first if needed.
    if (!m_labels)
        m_labels = std::make_unique<LabelWindows>(m_store, reports().state(), *m_status,
                                                  reports().windows(),
                                                  m_masters->groupChooser(), this);
    return *m_labels;
}

void TMain::checkPreferenceItems()
{
    // Each pair is set to opposite values, so exactly one item of each pair is checked.
    m_commands.action(QStringLiteral("actSortByName"))->setChecked(m_store.settings.ByCust);
    m_commands.action(QStringLiteral("actSortByCompany"))->setChecked(!m_store.settings.ByCust);
    m_commands.action(QStringLiteral("actFifo"))->setChecked(m_store.settings.fifo);
    m_commands.action(QStringLiteral("actLifo"))->setChecked(!m_store.settings.fifo);
}

void TMain::closeEvent(QCloseEvent *event)
{
    // The window takes no input until start-up is done: closing it then is refused.
    if (m_startingUp) {
        event->ignore();
        return;
    }
    // Without a started engine, as when start-up stops before startEngine, the close goes ahead
    // without packing.
    if (CODE4 *c = m_store.engine()) {
        error4exitTest(c);
        // Deletions left pending are packed before the window closes.
        if (m_store.packPending) data::PackAll(m_store, *m_status);
    }
    event->accept();
}
