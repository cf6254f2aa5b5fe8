#pragma once

#include "ReportRun.h"
#include "invoicing/Documents.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

namespace reports {

class PrintDevice;

// Which document an invoice makes: the invoice itself, or the bill (titled "Bill", or
// "Statement" when nothing is due).
enum class InvoiceMode { Invoice, Bill };
// Whether documents are gathered into one script for the viewer or each sent as an e-mail.
enum class Delivery { Print, EMail };

// What an e-mail run did: the messages handed over, the documents whose customer has no
// usable address, and those whose sending failed (named "Invoice 1004", "Estimate 17", ...).
struct MailTally
{
    // The messages handed to e-mail so far, as the status text counts them.
    int counter = 0;
    int sent = 0;
    int handedToMailProgram = 0;
    QStringList skipped;
    QStringList failed;

    // One line for the status bar ("EMail: 12 sent, 1 skipped (no e-mail address)") and the
    // closing message, which names what was skipped or failed.
    QString statusText() const;
    QString summary() const;
};

// One statement line: the number key, the date and the three amounts as their texts.
using StatementLine = std::array<QString, 5>;

// The one builder of customer documents: invoices, bills, estimates, packing lists and
// account statements, for the editors' buttons and for every batch. It appends each document
// to the report's script through the page engine; in e-mail mode it sends each finished
// document and starts the script afresh.
//
// The page is measured once, on the current printer (or, without one, on the page a PDF
// file gets): the letterhead's top margin and logo rows and the width texts are wrapped to.
class DocumentBuilder
{
public:
    explicit DocumentBuilder(ReportRun &run);
    ~DocumentBuilder();

    // Width 73 and 12 cells, the item table's layout and headings, one empty title line.
    void StartItemTable();
    // Width 50 and 8 cells, the packing list's layout and headings.
    void StartPackingTable();
    // Width 59 and 12 cells, the statement's layout and headings, title "Account Statement".
    void StartStatementTable();

    // Starts page 1 of a document: the top margin, the logo, the company lines and the date.
    void AddLetterhead();
    // The printable lines of `text`: broken at line feeds and, where a line grows wider than
    // the report, after its last blank. Nothing for a blank text.
    QStringList WrapText(const QString &text);

    void InvoiceDocument(const invoicing::CurrentInvoice &invoice, InvoiceMode mode,
                         Delivery delivery);
    void EstimateDocument(const invoicing::CurrentEstimate &estimate, Delivery delivery);
    void PackingListDocument(const invoicing::CurrentInvoice &invoice);
    // The statement of one customer's lines, to `billTo` (its address list) and `email`.
    void StatementDocument(const std::vector<StatementLine> &lines, const QStringList &billTo,
                           const QString &email, Delivery delivery);

    const MailTally &mail() const { return m_mail; }

private:
    PrintDevice &measure();
    // The text measure of the page: the report font fitted to the report width.
    void fitToPage();
    // Starts the script afresh for the next e-mailed document, the page measure kept.
    void restartScript();
    // A document after another in the same script starts a new sheet; each opens with the
    // letterhead and the title rows (state.titleLines).
    void startDocument();
    // Sends the document built so far to `email` (skipped, and named in the tally, without a
    // usable address), then restarts the script for the next one.
    void handOff(const QString &email, const QString &title, const QString &name);
    void send(const QString &email, const QString &title, const QString &name);
    // A caption ("Ship To:") beside the first line of an address list, its other lines below.
    void addAddressRows(const QString &caption, const QStringList &lines);
    void addTotalsRow(const QString &label, double amount);
    void printWrapped(const QString &text);
    // The discount, subtotal, computed lines and total of a document, from its items; the
    // note beside the first of them when given. Returns the total.
    double addTotals(const invoicing::ItemList &items, double discount, double ship, double tax,
                     const QString *note);
    void addItemRows(const invoicing::ItemList &items, int customer);

    ReportRun &m_run;
    std::unique_ptr<PrintDevice> m_device;
    int m_fittedWidth = -1;
    QHash<QString, QStringList> m_wrapped;
    MailTally m_mail;
};

} // namespace reports
