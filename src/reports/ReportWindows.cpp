/*
 * Implements the report UI by passing each request to a window or callback given at construction
 * or through setCustomerWindows. Date choices go to the shared date-span dialog, and the viewer
 * runs modally. A missing pick or send callback gives false or Failed, and a missing customer
 * callback falls back to the ReportUi base version.
 */
#include "ReportWindows.h"

#include "DateSpanU.h"
#include "ReportU.h"

namespace reports {

ReportWindows::ReportWindows(TDateSpan &dateSpan, TReportF &viewer, Pick pick, Send send)
    : m_dateSpan(dateSpan), m_viewer(viewer), m_pick(std::move(pick)), m_send(std::move(send))
{
}

bool ReportWindows::chooseDateSpan(ReportState &)
{
    return m_dateSpan.runPeriod();
}

bool ReportWindows::chooseSingleDate(ReportState &, const QString &caption, const QString &title)
{
    return m_dateSpan.runSingleDate(caption, title);
}

bool ReportWindows::pickProduct()
{
    return pick(masters::PickTable::Products);
}

bool ReportWindows::pick(masters::PickTable table)
{
    // An empty pick callback counts as a pick that did not happen.
    return m_pick && m_pick(table);
}

mail::MailSender::Outcome ReportWindows::sendMail(const mail::MailMessage &message)
{
    return m_send ? m_send(message) : mail::MailSender::Outcome::Failed;
}

void ReportWindows::showViewer(ReportState &)
{
    m_viewer.exec();
}

void ReportWindows::setCustomerWindows(ChooseGroups groups, ComposeMail compose, SendBatch send)
{
    m_groups = std::move(groups);
    m_compose = std::move(compose);
    m_sendBatch = std::move(send);
}

masters::GroupSelection ReportWindows::chooseGroups()
{
    // Until setCustomerWindows supplies callbacks, each customer window uses the base class's
    // behaviour.
    return m_groups ? m_groups() : ReportUi::chooseGroups();
}

MailResult ReportWindows::composeMail(mail::MailMessage &message)
{
    return m_compose ? m_compose(message) : ReportUi::composeMail(message);
}

MailResult ReportWindows::sendBatch(const mail::MailMessage &message)
{
    return m_sendBatch ? m_sendBatch(message) : ReportUi::sendBatch(message);
}

} // namespace reports
