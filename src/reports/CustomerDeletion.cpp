// The deletion of customers who have not ordered since a given date.

#include "CustomerReports.h"

#include "PeriodReport.h"
#include "ReportState.h"
#include "core/Clock.h"
#include "core/Dates.h"
#include "core/Keys.h"
#include "core/Prompts.h"
#include "core/Status.h"
#include "data/DataStore.h"
#include "data/FieldValues.h"
#include "data/Maintenance.h"
#include "data/SafetyCopy.h"

#include <QDir>

namespace reports {

using data::TableId;

namespace {

// Whether customer `cuno` has an invoice dated after `day`: its invoices are read through tag
// InvC (selected), their dates straight from the field, until one is later.
bool orderedAfter(DATA4 *invoices, FIELD4 *owner, FIELD4 *date, int cuno, double day)
{
    const QByteArray key = core::numberKey(cuno, 6).toLatin1();
    if (d4seek(invoices, key.constData()) != 0) return false;
    for (int move = 0; move == 0 && data::getInt(owner) == cuno; move = d4skip(invoices, 1)) {
        if (data::getDate(date) > day) return true;
    }
    return false;
}

} // namespace

void DeleteInactiveCustomers(ReportRun &run)
{
    data::DataStore &store = run.store;
    ReportState &state = run.state;
    state.startDate = core::dayFromDate(core::Clock::current().today()) - 365;
    if (!run.ui.chooseSingleDate(state, QStringLiteral("Delete If No Order After"),
                                 QStringLiteral("Delete Customers")))
        return;
    const double lastDay = state.startDate;

    // Nothing is marked before the customer file is copied aside.
    const data::SafetyCopy copy = data::TakeSafetyCopy(
        store, run.status, QLatin1String(kCustomerDeletionCopyPrefix), {TableId::CUST6});
    if (!copy.taken) return;

    if (!store.OpenCUST6() || !store.OpenINV7()) return;
    DATA4 *customers = store.data(TableId::CUST6);
    DATA4 *invoices = store.data(TableId::INV7);
    d4tagSelectP(invoices, d4tag(invoices, "InvC"));
    // Which customers go does not depend on the order they are looked at: they are read in
    // record order, in long stretches, rather than by name, one record at a time.
    d4tagSelectP(customers, nullptr);
    FIELD4 *number = store.field(TableId::CUST6, data::tableDef(TableId::CUST6).fieldIndex("cuno"));
    FIELD4 *owner = store.field(TableId::INV7, data::tableDef(TableId::INV7).fieldIndex("CuNo"));
    FIELD4 *date = store.field(TableId::INV7, data::tableDef(TableId::INV7).fieldIndex("IDate"));
    core::ShowStatus(run.status, QStringLiteral("Processing Customer Orders & Deleting Customers"));
    const long count = d4recCountDo(customers);
    ProgressSteps progress(run.status, count > 0 ? count : 1);
    int deleted = 0;
    long i = 0;
    for (int move = d4top(customers); move == 0; move = d4skip(customers, 1)) {
        // A customer already marked (deleted in the editor, not yet packed) goes with the pack
        // and is not counted again.
        if (!d4deleted(customers) &&
            !orderedAfter(invoices, owner, date, data::getInt(number), lastDay)) {
            d4delete(customers);
            ++deleted;
        }
        progress.done(i++);
    }
    store.closeAll();

    QString message = QString::number(deleted) + QStringLiteral(" Customers Deleted");
    if (deleted > 0) {
        core::ShowStatus(run.status, QStringLiteral("Packing Customer File"));
        data::PackTable(store, TableId::CUST6, false);
        message += QStringLiteral("\r\nThe customer file as it was before is in ") + copy.folder +
                   QStringLiteral("\r\nTo get those customers back, copy the files of that folder "
                                  "into the data folder and choose File Maintenance, Re-Index.");
    } else {
        // Nothing was changed: the copy would only repeat the table.
        QDir(copy.folder).removeRecursively();
    }
    core::ShowStatus(run.status, QString());
    run.prompts().information(message);
}

} // namespace reports
