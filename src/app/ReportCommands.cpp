#include "ReportCommands.h"

#include "data/DataStore.h"
#include "mail/EMailU.h"
#include "masters/MultGroupU.h"
#include "masters/Picker.h"
#include "masters/PickTable.h"
#include "reports/DateSpanU.h"
#include "reports/ReportU.h"
#include "reports/ReportWindows.h"

ReportCommands::ReportCommands(data::DataStore &store, reports::ReportState &state,
                               core::StatusSink &status, masters::Picker &picker,
                               TEMailF &email, TMultGroup &groups, QWidget *parent)
    : m_store(store), m_state(state), m_status(status),
      m_viewer(new reports::TReportF(state, store.prompts(), parent)),
      m_dateSpan(new reports::TDateSpan(state, store.prompts(), parent))
{
    // A pick list without "New", from the selection value the report has set; the product
    // list of the product buyers starts on the first product.
    auto pick = [&store, &picker](masters::PickTable table) {
        const data::TableId id = masters::tableOf(table);
        DATA4 *d = store.data(id);
        if (table == masters::PickTable::Products)
            store.selection.product = d4top(d) == 0 ? int(d4recNo(d)) : 0;
        if (!picker.pickOrCreate(table, false)) return false;
        // The list leaves the table where its rows were read: go to the chosen record.
        return d4go(d, masters::selectionOf(store, table)) == 0;
    };
    auto send = [&email](const mail::MailMessage &message) {
        email.setMessage(message);
        return email.send();
    };
    m_windows = std::make_unique<reports::ReportWindows>(*m_dateSpan, *m_viewer, pick, send);

    // The customer reports: the group chooser, and the e-mail dialog for the bulk e-mail.
    auto result = [&email] { return reports::MailResult{email.outcome(), email.delivered()}; };
    m_windows->setCustomerWindows(
        [&groups] { return groups.choose(); },
        [&email, result](mail::MailMessage &message) {
            email.setMessage(message);
            email.compose();
            message = email.message();
            return result();
        },
        [&email, result](const mail::MailMessage &message) {
            email.setMessage(message);
            email.send();
            return result();
        });
}

ReportCommands::~ReportCommands() = default;

reports::ReportUi &ReportCommands::windows()
{
    return *m_windows;
}

void ReportCommands::run(const std::function<void(reports::ReportRun &)> &generator)
{
    reports::ReportRun run{m_store, m_state, m_status, *m_windows};
    generator(run);
}
