#pragma once

// Real tables holding invoices stored through the invoice model, a report state measured on a
// recording printer, and report windows answered from a script: the ground the sales and
// income reports are tested on.

#include "data/DataFixture.h"
#include "masters/MasterRecords.h"

#include "core/Clock.h"
#include "core/Dates.h"
#include "invoicing/InvoiceStore.h"
#include "reports/PlainText.h"
#include "reports/RecordingDevice.h"
#include "reports/ReportRun.h"
#include "reports/ReportState.h"

#include <QDate>

#include <deque>
#include <functional>
#include <vector>

namespace testsupport {

// The date-span dialog, the product list and the viewer, answered from a script. The viewer
// keeps the padded text of every script it is shown.
class ScriptedReportUi final : public reports::ReportUi
{
public:
    explicit ScriptedReportUi(const std::unique_ptr<data::DataStore> &store) : m_store(store) {}

    // The period chosen in the dialog (left as offered when 0), or a cancel.
    double start = 0, end = 0;
    bool cancel = false;
    // The Prod5 record chosen in the product list; 0 cancels it.
    long product = 0;

    // The span the dialog was offered, and what was asked, in order.
    double offeredStart = 0, offeredEnd = 0;
    QStringList asked;
    QStringList shownTexts;

    bool chooseDateSpan(reports::ReportState &state) override
    {
        asked << QStringLiteral("span");
        offeredStart = state.startDate;
        offeredEnd = state.endDate;
        if (start != 0) {
            state.startDate = start;
            state.endDate = end;
        }
        state.cancelled = cancel;
        return !cancel;
    }
    // The window title a single date was asked under, when one was given.
    QString singleDateTitle;
    bool chooseSingleDate(reports::ReportState &state, const QString &caption,
                          const QString &title) override
    {
        asked << QStringLiteral("date: ") + caption;
        offeredStart = state.startDate;
        singleDateTitle = title;
        if (start != 0) state.startDate = start;
        state.cancelled = cancel;
        return !cancel;
    }
    bool pickProduct() override
    {
        asked << QStringLiteral("product");
        if (product == 0) return false;
        d4go(m_store->data(data::TableId::Prod5), product);
        m_store->selection.product = int(product);
        return true;
    }
    // The records the other pick lists return, in order; 0 or none left cancels the list. The
    // selection value each list was opened on is kept in `offered`.
    std::deque<long> picks;
    QList<int> offered;
    bool pick(masters::PickTable table) override
    {
        asked << QStringLiteral("pick");
        offered << masters::selectionOf(*m_store, table);
        if (picks.empty()) return false;
        const long record = picks.front();
        picks.pop_front();
        if (record == 0) return false;
        d4go(m_store->data(masters::tableOf(table)), record);
        masters::selectionOf(*m_store, table) = int(record);
        return true;
    }
    // Every message handed over, and what the send reports; `send` (when set) sends it for real.
    QList<mail::MailMessage> mails;
    mail::MailSender::Outcome outcome = mail::MailSender::Outcome::Sent;
    std::function<mail::MailSender::Outcome(const mail::MailMessage &)> send;
    mail::MailSender::Outcome sendMail(const mail::MailMessage &message) override
    {
        asked << QStringLiteral("mail");
        mails << message;
        return send ? send(message) : outcome;
    }
    void showViewer(reports::ReportState &state) override
    {
        asked << QStringLiteral("viewer");
        shownTexts << reports::PlainText(state, {});
    }
    // The group chooser's answer (empty: cancelled).
    masters::GroupSelection groups;
    masters::GroupSelection chooseGroups() override
    {
        asked << QStringLiteral("groups");
        return groups;
    }
    // The e-mail dialog for composing: the subject and body the user writes, or a cancel;
    // `send` (when set) sends as "Send" does, else `outcome` is what the send reports. Every
    // message composed and every batch sent without the dialog is kept, as it was handed over.
    QString composedSubject, composedBody;
    bool cancelCompose = false;
    QList<mail::MailMessage> composed, batches;
    std::function<int()> delivered;  // recipients taken when the send reports a failure
    reports::MailResult composeMail(mail::MailMessage &message) override
    {
        asked << QStringLiteral("compose");
        composed << message;
        if (cancelCompose) return {};
        message.subject = composedSubject;
        message.body = composedBody;
        return deliver(message);
    }
    reports::MailResult sendBatch(const mail::MailMessage &message) override
    {
        asked << QStringLiteral("batch");
        batches << message;
        return deliver(message);
    }
    // The lines of the last script shown.
    QStringList lines() const
    {
        return shownTexts.isEmpty() ? QStringList()
                                    : shownTexts.back().split(QStringLiteral("\r\n"));
    }

private:
    reports::MailResult deliver(const mail::MailMessage &message)
    {
        const mail::MailSender::Outcome o = send ? send(message) : outcome;
        const int all = int(message.recipients.size());
        return {o, o == mail::MailSender::Outcome::Failed ? (delivered ? delivered() : 0) : all};
    }

    const std::unique_ptr<data::DataStore> &m_store;
};

struct Line
{
    QString product;
    double quantity;
    double price;
    bool line1 = false;
    bool line2 = false;
    QString description = {};
    QString secondLine = {};
};

struct Payment
{
    QDate date;
    double amount;
};

class SalesFixture : public DataFixture
{
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        store->locale = core::Locale::pinned(QStringLiteral("M/d/yy"), u'.');
        state.locale = store->locale;
        state.reportFont = QFont(QStringLiteral("Sans"), 10);
        // 10-point text is 20 units high: 1320 / 20 - 6 = 60 lines a page.
        printer.pageHeight = 1320;
        state.printer = &printer;
        ASSERT_TRUE(store->OpenQLR3A());
        d4top(store->data(data::TableId::QLR3A));
        store->LoadQLR3A();
        store->closeAll();
        ASSERT_TRUE(store->OpenCUST6() && store->OpenGROUPS() && store->OpenINV7() &&
                    store->OpenITM5() && store->OpenPMT() && store->OpenProd5());
    }
    void TearDown() override
    {
        core::Clock::setCurrent(nullptr);
        DataFixture::TearDown();
    }

    static double day(int y, int m, int d) { return core::dayFromDate(QDate(y, m, d)); }

    // Stores an invoice through the model, as the editor's Save does.
    void addInvoice(int number, int customer, QDate date, const std::vector<Line> &lines,
                    double discount = 0, double ship = 0, double tax = 0,
                    const std::vector<Payment> &payments = {}, const QString &dept = {},
                    const QString &memo = {}, double due = 0)
    {
        invoicing::CurrentInvoice invoice;
        invoice.header.IvNo = number;
        invoice.header.CuNo = customer;
        invoice.header.ShipTo = customer;
        invoice.header.IDate = core::dayFromDate(date);
        invoice.header.Discount = discount;
        invoice.header.Ship = ship;
        invoice.header.Tax = tax;
        invoice.header.Dept = dept;
        invoice.header.IMemo = memo;
        invoice.header.Due = due;
        const core::Locale &l = store->locale;
        for (const Line &line : lines) {
            invoicing::ItemRow row;
            row[invoicing::kProductId] = line.product;
            row[invoicing::kQuantity] = l.formatNumber(line.quantity, 9, 2);
            row[invoicing::kUnitPrice] = l.formatNumber(line.price, 8, 2);
            row[invoicing::kLine1Flag] = line.line1 ? QStringLiteral("t") : QStringLiteral("f");
            row[invoicing::kLine2Flag] = line.line2 ? QStringLiteral("t") : QStringLiteral("f");
            row[invoicing::kDescription] = line.description;
            row[invoicing::kSecondLine] = line.secondLine;
            invoice.items.push_back(row);
        }
        for (const Payment &p : payments)
            invoice.payments.push_back({l.formatDate(core::dayFromDate(p.date)),
                                        l.formatNumber(p.amount, 10, 2)});
        store->invoice = invoice.header;
        const invoicing::StoreOutcome outcome = invoicing::StoreInvoice(*store, invoice);
        invoicing::FinishInvoiceStore(*store, outcome);
        ASSERT_TRUE(outcome.ok) << prompts.shown().join(u'|').toStdString();
    }

    // Runs a report the way its command does, with every table closed before.
    void run(void (*generator)(reports::ReportRun &))
    {
        store->closeAll();
        reports::ReportRun r{*store, state, status, ui};
        generator(r);
    }

    reports::ReportState state;
    reports::RecordingPrinter printer;
    core::RecordingStatus status;
    ScriptedReportUi ui{store};
};

} // namespace testsupport
