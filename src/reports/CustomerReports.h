#pragma once

#include <QString>
#include <QStringList>

namespace data {
class DataStore;
}

// The commands that work on customers as a whole: the customer profile, the bulk e-mail to
// the customers of chosen groups, and the deletion of customers without recent orders.
namespace reports {

struct ReportRun;

// Which customers a profile covers: chosen one by one in the customer list, or every
// customer of the groups chosen in the group chooser (in name order).
enum class ProfileChoice { Customers, Groups };

// "Customer Profile": each customer's address beside every line it bought (date, product,
// quantity and unit price, its invoices in the order of tag InvC, the lines as stored), in
// the viewer. Nothing is shown when no customer was chosen, or none is in the chosen groups.
void CustomerProfileReport(ReportRun &run, ProfileChoice choice);

// The customer lines of a profile block, for the customer in the customer buffer: its address
// block with line 4 dropped when lines 3 and 4 are both blank, an empty line added when the
// last line is not blank, and that last line then replaced by "Cust#: " and the number,
// "  Group: " and the group's name (nothing after it when the group does not exist). GROUPS
// must be open.
QStringList ProfileCustomerLines(data::DataStore &store);

// Addresses per message of the bulk e-mail.
constexpr int kBulkBatchSize = 20;

// The address the bulk e-mail sends to for a customer's e-mail field: the field trimmed, when
// it holds "@" after at least one other character and the mail path can use it (see
// mail::AddressProblem); otherwise the empty text, and the customer is skipped.
QString BulkMailAddress(const QString &email);

// "Compose Bulk EMail": one message to every customer of the chosen groups that has an e-mail
// address, customers in postal-code order, kBulkBatchSize addresses at a time, each address in
// a message of its own. The user writes the message in the e-mail dialog for the first batch;
// the later batches go with the same subject and body without the dialog, "Sending EMail " and
// the count of addresses in the status text. When the first batch is not sent by a mail server
// (the dialog cancelled, or the message handed to the mail program, which sets no sent flag),
// or a later batch fails, the run ends there. At the end a message tells how many were sent,
// how many customers were skipped for want of a usable address and, when the run ended early,
// how many addresses were not reached; nothing is said when the user cancelled the first
// dialog before anything was sent.
void BulkEMail(ReportRun &run);

// The folder of the safety copy that the deletion of customers takes, in the working
// directory: this, then the date and time.
inline constexpr const char *kCustomerDeletionCopyPrefix = "before-customer-deletion-";

// File Maintenance, "Delete Customers": asks for a date D (today less 365 days offered, in
// the date-span dialog titled "Delete Customers") and marks deleted every customer without an
// invoice dated after D, then packs CUST6. Only the customers go: their invoices, items,
// payments and estimates stay. Before anything is marked, CUST6 is copied into a folder of its
// own (data::TakeSafetyCopy; nothing is deleted when that fails), and the closing message
// ("N Customers Deleted") says where the copy is and how to get the customers back. A run that
// deletes nobody packs nothing and keeps no copy.
void DeleteInactiveCustomers(ReportRun &run);

} // namespace reports
