// The bulk e-mail: one message, composed once, to every customer of the chosen groups.

#include "CustomerReports.h"

#include "DocumentBuilder.h"
#include "ReportRun.h"
#include "core/Prompts.h"
#include "core/Status.h"
#include "data/DataStore.h"
#include "data/FieldValues.h"
#include "mail/MailAddress.h"

#include <algorithm>

namespace reports {

using data::TableId;
using Outcome = mail::MailSender::Outcome;

namespace {

// One run: the message, the batch of addresses being gathered, and what became of them.
class BulkRun
{
public:
    explicit BulkRun(ReportRun &run) : m_run(run) {}

    // Adds an address to the batch and sends the batch when it is full; false when the run
    // has to end (the batch was not sent).
    bool add(const QString &address)
    {
        m_message.recipients.append(address);
        return m_message.recipients.size() < kBulkBatchSize || send();
    }
    // The batch, when it holds anything.
    bool finish() { return m_message.recipients.isEmpty() || send(); }

    void skip(const QString &email)
    {
        m_tally.skipped << email;
        if (!email.trimmed().isEmpty() && email.trimmed().indexOf(u'@') > 0)
            m_unusable << email.trimmed();
    }
    // The addresses not reached because the run ended: those of the batch that did not go,
    // and those counted after it.
    void notReached(int more) { m_notReached += more; }

    // The closing message; empty when nothing left and nothing went wrong past the user's own
    // cancel of the first dialog.
    QString summary() const
    {
        if (m_stopped && !m_composed && m_tally.sent == 0 && m_tally.handedToMailProgram == 0 &&
            m_tally.failed.isEmpty())
            return {};
        QStringList lines{m_tally.statusText() + u'.'};
        if (!m_unusable.isEmpty()) {
            QStringList shown = m_unusable.mid(0, 10);
            if (m_unusable.size() > 10)
                shown << QStringLiteral("and %1 more").arg(m_unusable.size() - 10);
            lines << QStringLiteral("Not a usable e-mail address: ") +
                         shown.join(QStringLiteral(", "));
        }
        if (m_stopped && m_notReached > 0) {
            if (m_composed)
                lines << QStringLiteral("The run stopped at the message that failed: %1 more "
                                        "addresses were not reached.")
                             .arg(m_notReached);
            else if (m_tally.handedToMailProgram > 0)
                lines << QStringLiteral("Without a mail server (EMail Setup) only the first "
                                        "message goes, to the mail program: %1 more addresses "
                                        "were not reached.")
                             .arg(m_notReached);
            else
                lines << QStringLiteral("The first message was not sent to every address, so "
                                        "the run stopped: %1 more addresses were not reached.")
                             .arg(m_notReached);
        }
        return lines.join(QStringLiteral("\r\n"));
    }

private:
    bool send()
    {
        MailResult result;
        m_handedOver += int(m_message.recipients.size());
        if (!m_composed) {
            // The first batch: the user writes the message and presses "Send".
            result = m_run.ui.composeMail(m_message);
        } else {
            core::ShowStatus(m_run.status, QStringLiteral("Sending EMail ") +
                                               QString::number(m_handedOver));
            result = m_run.ui.sendBatch(m_message);
        }
        const int size = int(m_message.recipients.size());
        const int delivered = std::clamp(result.delivered, 0, size);
        if (result.outcome == Outcome::HandedToMailProgram)
            m_tally.handedToMailProgram += delivered;
        else
            m_tally.sent += delivered;
        if (result.outcome != Outcome::Sent) {
            // A failure was shown to the user; the recipients after the last one taken did
            // not get the message.
            if (result.outcome == Outcome::Failed && m_composed)
                m_tally.failed << m_message.recipients.mid(delivered);
            else
                m_notReached += size - delivered;
            m_stopped = true;
            return false;
        }
        m_composed = true;
        m_message.recipients.clear();
        return true;
    }

    ReportRun &m_run;
    mail::MailMessage m_message;
    MailTally m_tally;
    QStringList m_unusable;
    int m_handedOver = 0;
    int m_notReached = 0;
    bool m_composed = false;
    bool m_stopped = false;
};

} // namespace

QString BulkMailAddress(const QString &email)
{
    const QString address = email.trimmed();
    if (address.indexOf(u'@') <= 0) return {};
    // An address the send would refuse would stop its whole batch: it is skipped instead.
    if (!mail::AddressProblem(address, QStringLiteral("The recipient")).isEmpty()) return {};
    return address;
}

void BulkEMail(ReportRun &run)
{
    data::DataStore &store = run.store;
    if (!store.OpenCUST6() || !store.OpenGROUPS()) return;
    DATA4 *customers = store.data(TableId::CUST6);
    d4tagSelectP(customers, d4tag(customers, "CZip"));
    DATA4 *groupTable = store.data(TableId::GROUPS);
    d4tagSelectP(groupTable, d4tag(groupTable, "nGroup"));
    const masters::GroupSelection groups = run.ui.chooseGroups();
    if (groups.isEmpty()) {
        store.closeAll();
        return;
    }
    const data::TableDef &def = data::tableDef(TableId::CUST6);
    FIELD4 *group = store.field(TableId::CUST6, def.fieldIndex("ngroup"));
    FIELD4 *email = store.field(TableId::CUST6, def.fieldIndex("email"));

    // Only the two fields needed are read from each customer.
    BulkRun bulk(run);
    bool going = true;
    int move = d4top(customers);
    for (; going && move == 0; move = d4skip(customers, 1)) {
        if (masters::GroupMembership(groups, data::getInt(group)) < 0) continue;
        const QString address = BulkMailAddress(data::getText(email));
        if (address.isEmpty())
            bulk.skip(data::getText(email));
        else
            going = bulk.add(address);
    }
    if (going) {
        bulk.finish();
    } else {
        // The run ended early: the addresses it did not reach are counted for the message.
        int more = 0;
        for (; move == 0; move = d4skip(customers, 1)) {
            if (masters::GroupMembership(groups, data::getInt(group)) >= 0 &&
                !BulkMailAddress(data::getText(email)).isEmpty())
                ++more;
        }
        bulk.notReached(more);
    }
    core::ShowStatus(run.status, QString());
    store.closeAll();
    const QString summary = bulk.summary();
    if (!summary.isEmpty()) run.prompts().information(summary);
}

} // namespace reports
