#pragma once

#include "ReportRun.h"

#include <functional>

namespace reports {

class TDateSpan;
class TReportF;

// The real windows behind a report run: the date-span dialog and the viewer, created once by
// the program and reused, the pick lists of the master records, the multi-group chooser, and
// the e-mail dialog, shown for composing or driven without showing.
class ReportWindows final : public ReportUi
{
public:
    using Pick = std::function<bool(masters::PickTable)>;
    using Send = std::function<mail::MailSender::Outcome(const mail::MailMessage &)>;
    ReportWindows(TDateSpan &dateSpan, TReportF &viewer, Pick pick, Send send);

    // The windows of the customer reports: the multi-group chooser, and the e-mail dialog
    // shown for composing and driven without showing for a message of many recipients.
    using ChooseGroups = std::function<masters::GroupSelection()>;
    using ComposeMail = std::function<MailResult(mail::MailMessage &)>;
    using SendBatch = std::function<MailResult(const mail::MailMessage &)>;
    void setCustomerWindows(ChooseGroups groups, ComposeMail compose, SendBatch send);

    bool chooseDateSpan(ReportState &state) override;
    bool chooseSingleDate(ReportState &state, const QString &caption,
                          const QString &title) override;
    bool pickProduct() override;
    bool pick(masters::PickTable table) override;
    mail::MailSender::Outcome sendMail(const mail::MailMessage &message) override;
    void showViewer(ReportState &state) override;
    masters::GroupSelection chooseGroups() override;
    MailResult composeMail(mail::MailMessage &message) override;
    MailResult sendBatch(const mail::MailMessage &message) override;

private:
    TDateSpan &m_dateSpan;
    TReportF &m_viewer;
    Pick m_pick;
    Send m_send;
    ChooseGroups m_groups;
    ComposeMail m_compose;
    SendBatch m_sendBatch;
};

} // namespace reports
