// Account statements: one per customer, listing its invoices with their charges, payments and
// amount due, printed together or each e-mailed to its customer.

#include "DocumentBatches.h"

#include "PeriodReport.h"
#include "ReportState.h"
#include "RptUtil.h"
#include "SalesFigures.h"
#include "core/Dates.h"
#include "core/Keys.h"
#include "core/Numbers.h"
#include "core/Status.h"
#include "data/DataStore.h"
#include "data/FieldValues.h"
#include "invoicing/Arithmetic.h"
#include "invoicing/ChildRecords.h"
#include "invoicing/InvoiceStore.h"
#include "invoicing/ItemRows.h"

#include <cstring>
#include <unordered_set>

namespace reports {

using data::TableId;

namespace {

FIELD4 *field(data::DataStore &store, TableId table, const char *name)
{
    // The field is found by its name in the table definition, so the order of fields in the table
    // does not matter.
    return store.field(table, data::tableDef(table).fieldIndex(name));
}

// The statement lines of customer `cuno`, its invoices in the order of tag InvC, those with
// something due and dated in the period only when `period` is given.
std::vector<StatementLine> linesOf(data::DataStore &store, int cuno, const ReportState *period)
{
    std::vector<StatementLine> lines;
    DATA4 *invoices = store.data(TableId::INV7);
    d4tagSelectP(invoices, d4tag(invoices, "InvC"));
    FIELD4 *owner = field(store, TableId::INV7, "CuNo");
    FIELD4 *due = field(store, TableId::INV7, "Due");
    FIELD4 *date = field(store, TableId::INV7, "IDate");
    const QByteArray key = core::numberKey(cuno, 6).toLatin1();
    // Any result other than 0 from the seek means no invoice with this customer key was found, so
    // the customer gets no lines.
    if (d4seek(invoices, key.constData()) != 0) return lines;
    // The walk ends at the first invoice owned by another customer, or when skip fails. Only the
    // run of invoices the seek lands on is read.
    for (int move = 0; move == 0 && data::getInt(owner) == cuno; move = d4skip(invoices, 1)) {
        if (period) {
            const double day = data::getDate(date);
            // Within a period, invoices with Due exactly 0, or dated outside startDate..endDate
            // inclusive, are left out. Without a period every invoice counts, paid ones too.
            if (data::getDouble(due) == 0 || day < period->startDate || day > period->endDate)
                continue;
        }
        // StatementLineOf reads store.invoice, so the current record has to be loaded into it
        // first.
        store.LoadINV7();
        lines.push_back(StatementLineOf(store));
    }
    return lines;
}

// Appends the statement of customer `cuno` when it has lines; true when it had.
bool statementOf(ReportRun &run, DocumentBuilder &docs, int cuno, const ReportState *period,
                 Delivery delivery)
{
    data::DataStore &store = run.store;
    const std::vector<StatementLine> lines = linesOf(store, cuno, period);
    if (lines.empty()) return false;
    // The statement goes to the address and e-mail of the invoices' customer.
    QStringList billTo = invoicing::EmptyAddress();
    QString email;
    if (invoicing::FindCustomer(store, cuno)) {
        billTo = invoicing::AddressListOf(store.customer, store.settings.ByCust);
        email = store.customer.email.trimmed();
    }
    docs.StatementDocument(lines, billTo, email, delivery);
    return true;
}

} // namespace

StatementLine StatementLineOf(data::DataStore &store)
{
    const data::InvoiceBuffer &invoice = store.invoice;
    const core::Locale &locale = store.locale;
    const double items = UnroundedItems(InvoiceLines(store, invoice.IvNo), locale);
    long double charges = items;
    // The discount applies only when Discount is positive.
    if (invoice.Discount > 0) charges -= InvoiceDiscount(items, invoice.Discount);
    // The discounted charges are rounded to a double before shipping and tax are added, so the
    // total is rounded at two steps. Example: items 100, no discount, ship 5, tax 8 gives 113.00.
    // The amount due is the stored Due field, not recomputed from total minus payments.
    charges = static_cast<double>(charges);
    const double total = static_cast<double>(charges + invoice.Ship + invoice.Tax);
    invoicing::PaymentList payments;
    invoicing::ForEachChildRecord(store, TableId::PMT, invoice.IvNo, [&] {
        store.LoadPMT();
        payments.push_back(invoicing::RowFromPaymentBuffer(store.payment, locale));
    });
    return {core::numberKey(invoice.IvNo, 6), locale.formatDate(invoice.IDate),
            locale.formatNumber(total, 11, 2),
            locale.formatNumber(invoicing::PaymentsTotal(payments, locale), 11, 2),
            locale.formatNumber(invoice.Due, 11, 2)};
}

void StatementBatch(ReportRun &run, BatchChoice choice, Delivery delivery)
{
    data::DataStore &store = run.store;
    ReportState &state = run.state;
    // Only the date choice asks for a span, today's month offered first; cancelling it returns
    // before any table is opened.
    const bool withBalanceDue = choice == BatchChoice::ByDates;
    if (withBalanceDue) {
        MonthSpan(state);
        if (!run.ui.chooseDateSpan(state)) return;
    }
    // If any table fails to open, no statement is built.
    if (!store.OpenCUST6() || !store.OpenGROUPS() || !store.OpenINV7() || !store.OpenITM5() ||
        !store.OpenPMT() || !store.OpenProd5())
        return;
    DocumentBuilder docs(run);
    docs.StartStatementTable();
    DATA4 *customers = store.data(TableId::CUST6);
    FIELD4 *number = field(store, TableId::CUST6, "cuno");

    if (withBalanceDue) {
        // The customers with something due in the period, found from the period's invoices,
        // so that a customer without one costs no seek. The statements still follow the
        // postal-code order of every customer.
        std::unordered_set<int> owing;
        const PeriodCount period =
            CountPeriod(store, PeriodSource::Invoices, state.startDate, state.endDate);
        DATA4 *invoices = store.data(TableId::INV7);
        FIELD4 *owner = field(store, TableId::INV7, "CuNo");
        FIELD4 *due = field(store, TableId::INV7, "Due");
        // Walks `count` records forward from the period's first invoice, stopping early if a skip
        // fails.
        if (period.count > 0 && d4go(invoices, period.first) == 0) {
            for (long i = 0; i < period.count; ++i) {
                if (i > 0 && d4skip(invoices, 1) != 0) break;
                if (data::getDouble(due) != 0) owing.insert(data::getInt(owner));
            }
        }
        core::ShowStatus(run.status, QStringLiteral("Processing Statements"));
        ProgressSteps progress(run.status, d4recCountDo(customers));
        TAG4 *byZip = d4tag(customers, "CZip");
        d4tagSelectP(customers, byZip);
        long i = 0;
        for (int move = d4top(customers); move == 0; move = d4skip(customers, 1)) {
            const int cuno = data::getInt(number);
            if (owing.count(cuno)) {
                // statementOf may move the customer table and change its tag, so the zip order and
                // the record are restored afterwards to continue the walk.
                const long here = d4recNo(customers);
                statementOf(run, docs, cuno, &state, delivery);
                d4tagSelectP(customers, byZip);
                d4go(customers, here);
            }
            // Progress counts every customer, including the ones that get no statement.
            progress.done(i++);
        }
    } else {
        d4tagSelectP(customers, d4tag(customers, "cname"));
        // The pick list starts at the first customer by name, or at 0 when the table is empty.
        store.selection.customer = d4top(customers) == 0 ? int(d4recNo(customers)) : 0;
        while (run.ui.pick(masters::PickTable::Customers)) {
            const long chosen = store.selection.customer;
            // The statement is for the customer record the pick left current, with every invoice
            // of that customer since no period is passed. The selection and the name tag are then
            // restored, so the next pick starts from the same customer.
            statementOf(run, docs, data::getInt(number), nullptr, delivery);
            store.selection.customer = int(chosen);
            d4tagSelectP(customers, d4tag(customers, "cname"));
        }
    }
    finishBatch(run, docs, delivery, false);
}

} // namespace reports
