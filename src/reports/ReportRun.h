#pragma once

#include "mail/MailSender.h"
#include "masters/Groups.h"
#include "masters/PickTable.h"

#include <QString>

namespace core {
class Prompts;
class StatusSink;
}
namespace data {
class DataStore;
}

namespace reports {

struct ReportState;

// What became of a message given to the e-mail dialog: the outcome of its last send (Failed
// also when the dialog was cancelled before any), and how many recipients had their message
// taken by the server or handed to the mail program (see mail::MailSender::delivered()).
struct MailResult
{
    mail::MailSender::Outcome outcome = mail::MailSender::Outcome::Failed;
    int delivered = 0;
};

// What a report generator asks of the windows: the date-span dialog, a pick list and the
// viewer. The program answers with the real dialogs (ReportWindows in the window library);
// tests answer from a script.
class ReportUi
{
public:
    virtual ~ReportUi() = default;

    // The date-span dialog for a period over state.startDate and state.endDate, which the
    // caller has set to its default. Returns false when it was cancelled (state.cancelled).
    virtual bool chooseDateSpan(ReportState &state) = 0;
    // The same dialog for one date (state.startDate) under `caption`, with `title` as the
    // window title when it is not empty.
    virtual bool chooseSingleDate(ReportState &state, const QString &caption,
                                  const QString &title) = 0;
    // The product pick list without "New", starting on the product of the selection value;
    // true when a product was chosen (Prod5 then stands on it and the selection value holds its
    // record number).
    virtual bool pickProduct() = 0;
    // Any pick list without "New", starting on the record of the table's selection value;
    // true when a record was chosen (the table then stands on it and the selection value holds
    // its record number).
    virtual bool pick(masters::PickTable table) = 0;
    // Sends one message without showing the e-mail dialog: by the mail server, or handed to
    // the mail program when none is set up. A failure has been shown to the user when this
    // returns.
    virtual mail::MailSender::Outcome sendMail(const mail::MailMessage &message) = 0;
    // Shows the report's script in the viewer, modally.
    virtual void showViewer(ReportState &state) = 0;

    // The windows of the customer reports. A program without them answers as a user who
    // cancels: no group chosen, nothing composed.
    //
    // The multi-group chooser over GROUPS (open, its order chosen by the caller): the group
    // selection list, empty when nothing was chosen or the chooser was cancelled.
    virtual masters::GroupSelection chooseGroups() { return {}; }
    // The e-mail dialog shown with `message` for the user to write and send; afterwards
    // `message` holds what the dialog held (the subject and body as the user left them).
    virtual MailResult composeMail(mail::MailMessage &message)
    {
        (void)message;
        return {};
    }
    // The e-mail dialog's send without showing it, for a message with many recipients.
    virtual MailResult sendBatch(const mail::MailMessage &message)
    {
        const mail::MailSender::Outcome outcome = sendMail(message);
        return {outcome, outcome == mail::MailSender::Outcome::Failed
                             ? 0
                             : int(message.recipients.size())};
    }
};

// Everything one run of a report reaches: the tables, the report being built, the status bar,
// the windows. Made by the command that starts the report.
struct ReportRun
{
    data::DataStore &store;
    ReportState &state;
    core::StatusSink &status;
    ReportUi &ui;

    core::Prompts &prompts() const;
};

} // namespace reports
