#pragma once

#include "ReportRun.h"

#include <functional>

namespace reports {

class TDateSpan;
class TReportF;

// The real windows behind a report run: the date-span dialog and the viewer, created once by
// the program and reused, the pick lists of the master records, and the e-mail dialog driven
// without showing.
class ReportWindows final : public ReportUi
{
public:
    using Pick = std::function<bool(masters::PickTable)>;
    using Send = std::function<mail::MailSender::Outcome(const mail::MailMessage &)>;
    ReportWindows(TDateSpan &dateSpan, TReportF &viewer, Pick pick, Send send);

    bool chooseDateSpan(ReportState &state) override;
    bool chooseSingleDate(ReportState &state, const QString &caption,
                          const QString &title) override;
    bool pickProduct() override;
    bool pick(masters::PickTable table) override;
    mail::MailSender::Outcome sendMail(const mail::MailMessage &message) override;
    void showViewer(ReportState &state) override;

private:
    TDateSpan &m_dateSpan;
    TReportF &m_viewer;
    Pick m_pick;
    Send m_send;
};

} // namespace reports
