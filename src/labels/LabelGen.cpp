#include "LabelGen.h"

#include "LabelGeometry.h"
#include "LabelSheet.h"
#include "core/Clock.h"
#include "core/Dates.h"
#include "core/Keys.h"
#include "core/Prompts.h"
#include "core/Status.h"
#include "data/DataStore.h"
#include "data/FieldValues.h"
#include "invoicing/ChildRecords.h"
#include "invoicing/Documents.h"
#include "invoicing/InvoiceStore.h"
#include "masters/AddressBlock.h"
#include "reports/DocumentBatches.h"
#include "reports/PainterDevice.h"
#include "reports/PdfFile.h"
#include "reports/PeriodReport.h"
#include "reports/ReportState.h"

#include <QFile>

#include <cmath>
#include <memory>

namespace labels {

using data::TableId;

LabelKind InvoicesDatedKind(InvoiceLabelOption option)
{
    switch (option) {
    case InvoiceLabelOption::Both: return LabelKind::InvoicesBoth;
    case InvoiceLabelOption::BillingOnly: return LabelKind::InvoicesBilling;
    case InvoiceLabelOption::ShippingOnly: return LabelKind::InvoicesShipping;
    }
    return LabelKind::InvoicesBoth;
}

namespace {

FIELD4 *field(data::DataStore &store, TableId table, const char *name)
{
    return store.field(table, data::tableDef(table).fieldIndex(name));
}

double today()
{
    return core::dayFromDate(core::Clock::current().today());
}

// A run once the print dialog is done: the device the labels go to, their geometry on it and
// the sheet that places them.
class Output
{
public:
    explicit Output(LabelRun &run) : m_run(run) {}
    ~Output() { finish(); }

    // Steps 1 to 3 of every run: a stock must exist; the print dialog chooses it and the
    // starting position; the device is opened and the geometry worked out on it. Only LABELS
    // is opened and closed. False when the run stops (a message has said why, unless the
    // dialog was cancelled).
    bool start();

    void place(const LabelText &label)
    {
        if (m_sheet)
            m_sheet->place(label);
    }
    void placeCustomer()
    {
        place(masters::BuildAddressBlock(m_run.store.customer, m_run.store.settings.ByCust));
    }
    // The customer `cuno` looked up by tag CCNO; none found gives no label.
    void placeCustomerNumber(int cuno)
    {
        if (invoicing::FindCustomer(m_run.store, cuno))
            placeCustomer();
    }
    // A device that failed ends the run early.
    bool failed() const { return m_sheet && m_sheet->failed(); }

    // Step 5: the pending row, the end of the job, the PDF put in place; a failure is shown.
    void finish();

private:
    bool openDevice();

    LabelRun &m_run;
    PrintChoice m_choice;
    std::unique_ptr<reports::PrintDevice> m_device;
    LabelGeometry m_geometry;
    std::unique_ptr<LabelSheet> m_sheet;
    QString m_partial;
    bool m_finished = false;
};

bool Output::start()
{
    data::DataStore &store = m_run.store;
    core::Prompts &prompts = store.prompts();
    if (!store.OpenLABELS())
        return false;
    if (d4recCountDo(store.data(TableId::LABELS)) < 1) {
        store.close(TableId::LABELS);
        prompts.information(kNoLabelStock);
        return false;
    }
    const bool chosen = m_run.ui.choosePrint(m_choice);
    store.close(TableId::LABELS);
    if (!chosen)
        return false;
    if (const QString why = StockRefusal(m_choice.stock); !why.isEmpty()) {
        prompts.information(why);
        return false;
    }
    if (!openDevice())
        return false;
    QString why;
    const std::optional<LabelGeometry> geometry =
        WorkOutGeometry(*m_device, m_choice.stock, m_run.state.reportFont, &why);
    if (!geometry) {
        m_device.reset();
        prompts.information(why);
        return false;
    }
    m_geometry = *geometry;
    m_sheet = std::make_unique<LabelSheet>(*m_device, m_geometry, m_choice.stock.NAcross,
                                           m_choice.stock.Continuous, m_choice.column,
                                           m_choice.row);
    return true;
}

bool Output::openDevice()
{
    core::Prompts &prompts = m_run.store.prompts();
    reports::PrinterSource *printer = m_run.state.printer;
    const bool hasPrinter = printer && printer->available();
    if (m_choice.pdfFile.isEmpty()) {
        if (!hasPrinter) {
            prompts.information(kNoPrinterForLabels);
            return false;
        }
        m_device = printer->open();
        if (!m_device) {
            prompts.information(QStringLiteral("The printer could not be opened."));
            return false;
        }
    } else {
        // The pages and resolution of the current printer: the stock's dimensions come out
        // in the same device units, so the file shows what the printer would print, sheet for
        // sheet.
        QPageLayout layout;
        int resolution = 0;
        if (hasPrinter) {
            if (const std::unique_ptr<reports::PrintDevice> probe = printer->open()) {
                layout = probe->pageLayout();
                resolution = probe->resolutionX();
            }
        }
        m_partial = reports::PartialPdfName(m_choice.pdfFile);
        m_device = std::make_unique<reports::PdfDevice>(m_partial, layout, resolution);
    }
    m_device->setJobName(m_run.jobName);
    return true;
}

void Output::finish()
{
    if (m_finished || !m_sheet)
        return;
    m_finished = true;
    const bool ok = m_sheet->finish();
    const bool printed = m_sheet->jobStarted();
    const QString error = m_sheet->error();
    m_sheet.reset();
    m_device.reset();  // a PDF file is complete once its writer is gone
    core::Prompts &prompts = m_run.store.prompts();
    if (m_partial.isEmpty()) {
        if (!ok)
            prompts.information(error);
        return;
    }
    if (printed && ok) {
        reports::PlacePdfFile(prompts, m_partial, m_choice.pdfFile);
        return;
    }
    QFile::remove(m_partial);
    if (!ok)
        prompts.information(QStringLiteral("Unable to save to: ") + m_choice.pdfFile);
}

// The progress display of a kind that shows one: the status text first, the figure only when
// it changes, and both removed at the end.
class Progress
{
public:
    Progress(core::StatusSink &status, const QString &text) : m_status(status)
    {
        core::ShowStatus(m_status, text);
    }
    ~Progress() { core::ShowStatus(m_status, QString()); }
    void show(int percent)
    {
        if (percent == m_shown)
            return;
        m_shown = percent;
        core::ShowProgress(m_status, percent);
    }

private:
    core::StatusSink &m_status;
    int m_shown = -1;
};

// Kind 1: customers chosen one by one, from the first customer of the customer order.
void selectedCustomers(LabelRun &run, Output &out)
{
    data::DataStore &store = run.store;
    DATA4 *customers = store.data(TableId::CUST6);
    d4tagSelectP(customers, d4tag(customers, store.settings.ByCust ? "cname" : "cComp"));
    store.selection.customer = d4top(customers) == 0 ? int(d4recNo(customers)) : 0;
    while (!out.failed() && run.ui.pick(masters::PickTable::Customers)) {
        store.LoadCUST6();
        out.placeCustomer();
    }
}

// Kind 3: the invoices in date order up to the end of the period; each of the period with
// something due gives its customer a label.
void pastDueBilling(LabelRun &run, Output &out)
{
    data::DataStore &store = run.store;
    const reports::ReportState &state = run.state;
    DATA4 *invoices = store.data(TableId::INV7);
    FIELD4 *date = field(store, TableId::INV7, "IDate");
    FIELD4 *due = field(store, TableId::INV7, "Due");
    FIELD4 *owner = field(store, TableId::INV7, "CuNo");
    Progress progress(run.status, QStringLiteral("Processing Billing Labels"));
    const long all = d4recCountDo(invoices);
    d4tagSelectP(invoices, d4tag(invoices, "InvD"));
    long processed = 0;
    for (int move = d4top(invoices); move == 0 && !out.failed(); move = d4skip(invoices, 1)) {
        const double day = data::getDate(date);
        if (day > state.endDate)
            break;
        if (day >= state.startDate && data::getDouble(due) != 0)
            out.placeCustomerNumber(data::getInt(owner));
        ++processed;
        if (all > 0)
            progress.show(int(processed * 100 / all));
    }
}

// Kind 4: customers in postal-code order with an invoice of the period that has something
// due, each once.
void balanceDueStatements(LabelRun &run, Output &out)
{
    data::DataStore &store = run.store;
    const reports::ReportState &state = run.state;
    DATA4 *customers = store.data(TableId::CUST6);
    DATA4 *invoices = store.data(TableId::INV7);
    FIELD4 *number = field(store, TableId::CUST6, "cuno");
    FIELD4 *owner = field(store, TableId::INV7, "CuNo");
    FIELD4 *date = field(store, TableId::INV7, "IDate");
    FIELD4 *due = field(store, TableId::INV7, "Due");
    Progress progress(run.status, QStringLiteral("Processing Statement Labels"));
    const long all = d4recCountDo(customers);
    d4tagSelectP(customers, d4tag(customers, "CZip"));
    d4tagSelectP(invoices, d4tag(invoices, "InvC"));
    long processed = 0;
    for (int move = d4top(customers); move == 0 && !out.failed(); move = d4skip(customers, 1)) {
        const int cuno = data::getInt(number);
        const QByteArray key = core::numberKey(cuno, 6).toLatin1();
        bool owes = false;
        if (d4seek(invoices, key.constData()) == 0) {
            for (int step = 0; step == 0 && !owes && data::getInt(owner) == cuno;
                 step = d4skip(invoices, 1)) {
                const double day = data::getDate(date);
                owes = day >= state.startDate && day <= state.endDate &&
                       data::getDouble(due) != 0;
            }
        }
        if (owes) {
            store.LoadCUST6();
            out.placeCustomer();
        }
        ++processed;
        if (all > 0)
            progress.show(int(processed * 100 / all));
    }
}

// Kind 5: customers in postal-code order whose group was chosen.
void customerGroups(LabelRun &run, Output &out, const masters::GroupSelection &groups)
{
    data::DataStore &store = run.store;
    DATA4 *customers = store.data(TableId::CUST6);
    FIELD4 *group = field(store, TableId::CUST6, "ngroup");
    Progress progress(run.status, QStringLiteral("Processing Customers"));
    const long all = d4recCountDo(customers);
    d4tagSelectP(customers, d4tag(customers, "CZip"));
    long processed = 0;
    for (int move = d4top(customers); move == 0 && !out.failed(); move = d4skip(customers, 1)) {
        if (masters::GroupMembership(groups, data::getInt(group)) >= 0) {
            store.LoadCUST6();
            out.placeCustomer();
        }
        ++processed;
        if (all > 0)
            progress.show(int(processed * 100 / all));
    }
}

// Kinds 7, 8 and 9: the invoices of the period in date order; the bill-to customer, the
// ship-to customer, or both when they differ.
void invoicesDated(LabelRun &run, Output &out, LabelKind kind)
{
    data::DataStore &store = run.store;
    const reports::ReportState &state = run.state;
    DATA4 *invoices = store.data(TableId::INV7);
    FIELD4 *date = field(store, TableId::INV7, "IDate");
    FIELD4 *billTo = field(store, TableId::INV7, "CuNo");
    FIELD4 *shipTo = field(store, TableId::INV7, "ShipTo");
    Progress progress(run.status, QStringLiteral("Processing Invoice Labels"));
    const reports::PeriodCount period = reports::CountPeriod(
        store, reports::PeriodSource::Invoices, state.startDate, state.endDate);
    const double days = std::floor(state.endDate) - std::floor(state.startDate) + 1;
    if (period.count == 0 || d4go(invoices, period.first) != 0)
        return;
    for (long i = 0; i < period.count && !out.failed(); ++i) {
        if (i > 0 && d4skip(invoices, 1) != 0)
            break;
        const int cuno = data::getInt(billTo);
        const int ship = data::getInt(shipTo);
        if (kind != LabelKind::InvoicesShipping)
            out.placeCustomerNumber(cuno);
        if (kind == LabelKind::InvoicesShipping ||
            (kind == LabelKind::InvoicesBoth && ship != cuno))
            out.placeCustomerNumber(ship);
        if (days > 0) {
            const double elapsed = std::floor(data::getDate(date) - state.startDate);
            progress.show(int(elapsed * 100 / days));
        }
    }
}

// Kind 13: estimates chosen one by one, from the last in number order.
void estimates(LabelRun &run, Output &out)
{
    data::DataStore &store = run.store;
    core::Prompts &prompts = store.prompts();
    prompts.information(QStringLiteral("Files Open"));
    const long last = invoicing::LastRecordInNumberOrder(store, TableId::Est);
    if (last == 0) {
        prompts.information(reports::kNoEstimatesToSelect);
        return;
    }
    prompts.information(QStringLiteral("pick next"));
    store.selection.estimate = int(last);
    while (!out.failed() && run.ui.pick(masters::PickTable::Estimates)) {
        store.LoadEst();
        out.placeCustomerNumber(store.estimate.CuNo);
    }
}

bool openTablesOf(data::DataStore &store, LabelKind kind)
{
    switch (kind) {
    case LabelKind::SelectedCustomers:
    case LabelKind::CustomerGroups: return store.OpenCUST6() && store.OpenGROUPS();
    case LabelKind::PastDueBilling:
    case LabelKind::BalanceDueStatements:
    case LabelKind::InvoicesBoth:
    case LabelKind::InvoicesBilling:
    case LabelKind::InvoicesShipping: return store.OpenCUST6() && store.OpenINV7();
    case LabelKind::Estimates: return store.OpenEst() && store.OpenCUST6();
    }
    return false;
}

void select(LabelRun &run, Output &out, LabelKind kind)
{
    data::DataStore &store = run.store;
    if (!openTablesOf(store, kind))
        return;
    switch (kind) {
    case LabelKind::SelectedCustomers: selectedCustomers(run, out); return;
    case LabelKind::CustomerGroups: {
        const masters::GroupSelection groups = run.ui.chooseGroups();
        if (!groups.isEmpty())
            customerGroups(run, out, groups);
        return;
    }
    case LabelKind::Estimates: estimates(run, out); return;
    case LabelKind::PastDueBilling:
    case LabelKind::BalanceDueStatements:
    case LabelKind::InvoicesBoth:
    case LabelKind::InvoicesBilling:
    case LabelKind::InvoicesShipping: break;
    }
    run.state.startDate = run.state.endDate = today();
    if (!run.ui.chooseDateSpan(run.state))
        return;
    if (kind == LabelKind::PastDueBilling)
        pastDueBilling(run, out);
    else if (kind == LabelKind::BalanceDueStatements)
        balanceDueStatements(run, out);
    else
        invoicesDated(run, out, kind);
}

LabelText labelOf(const QStringList &list)
{
    LabelText label;
    for (int i = 0; i < 5 && i < list.size(); ++i)
        label[size_t(i)] = list.at(i);
    return label;
}

} // namespace

void RunLabels(LabelRun &run, LabelKind kind)
{
    {
        Output out(run);
        if (out.start())
            select(run, out, kind);
        out.finish();
    }
    run.store.closeAll();
}

void RunInvoiceLabels(LabelRun &run, InvoiceLabelOption option,
                      const invoicing::CurrentInvoice &invoice)
{
    Output out(run);
    if (!out.start())
        return;
    if (option != InvoiceLabelOption::ShippingOnly)
        out.place(labelOf(invoice.billTo));
    if (option != InvoiceLabelOption::BillingOnly)
        out.place(labelOf(invoice.shipTo));
    out.finish();
}

} // namespace labels
