/*
 * Builds customer documents (invoices, bills, statements, estimates and packing lists) row by row
 * into the shared ReportState script. Each document starts with startDocument: an EJECT row when
 * the script already holds a document, then the letterhead and title rows. Address rows, a
 * column-headed table and totals follow. For e-mail, handOff sends the script as plain text and
 * resets it for the next document. A PrintDevice, opened on first use, measures text for the
 * letterhead and for wrapping. MailTally keeps the counts behind the batch's closing summary.
 */
#include "DocumentBuilder.h"

#include "PainterDevice.h"
#include "PeriodReport.h"
#include "PlainText.h"
#include "PrintDevice.h"
#include "ReportState.h"
#include "RptUtil.h"
#include "ScriptDrawing.h"
#include "core/Clock.h"
#include "core/Dates.h"
#include "core/Keys.h"
#include "core/Numbers.h"
#include "core/Status.h"
#include "data/DataStore.h"
#include "invoicing/Arithmetic.h"

#include <cmath>
#include <functional>

namespace reports {

namespace {

// The three tables of the documents: their width, cells, column codes and headings.
const TableLayout kItemTable{73,
                             12,
                             {"V00", "L01", "V12", "L13", "V41", "R49", "V50", "R59", "V60",
                              "R72", "V73"},
                             {{}, "Item Code", {}, "Description", {}, "Price", {}, "Qty", {},
                              "Total", {}}};
// In each layout the headings run parallel to the codes, index by index. The item table has 11
// cells, and the packing table has 7.
const TableLayout kPackingTable{50,
                                8,
                                {"V00", "L01", "V12", "L13", "V41", "R49", "V50"},
                                {{}, "Item Code", {}, "Description", {}, "Qty", {}}};
const TableLayout kStatementTable{59,
                                  12,
                                  {"V00", "R07", "V09", "R18", "V20", "R31", "V33", "R44", "V46",
                                   "R57", "V59"},
                                  {{}, "Invoice", {}, "Date", {}, "Charges", {}, "Payments", {},
                                   "Amount Due", {}}};
// A row's cell c takes codes[c] followed by its text; a divider cell holds the code alone.
const QStringList &kItemCodes = kItemTable.codes;
const QStringList &kPackingCodes = kPackingTable.codes;
const QStringList &kStatementCodes = kStatementTable.codes;

// Cells of a row: the row's cell `index` gets `text`.
void set(ReportState &state, int cell, const QString &text)
{
    state.script.setCell(state.lastRow(), cell, text);
}

// For example, fixed(1.5, 5, 2) gives " 1.50", padded on the left to five characters.
QString fixed(double x, int width, int decimals)
{
    // The "S" sizes of a picture are read with a point whatever the locale.
    return QString::asprintf("%*.*f", width, decimals, x);
}

// The list's line `i`, or empty text where the list is shorter.
QString line(const QStringList &lines, int i)
{
    // QStringList::value returns an empty QString for an index out of range, so short address
    // blocks print blank lines.
    return lines.value(i);
}

double plus(double a, long double b)
{
    // Each sum is formed in long double and rounded to double only once per addition.
    return static_cast<double>(static_cast<long double>(a) + b);
}

} // namespace

QString MailTally::statusText() const
{
    // For example, 3 sent and 1 skipped with nothing handed off or failed gives "EMail: 3 sent, 1
    // skipped (no e-mail address)".
    QString text = QStringLiteral("EMail: %1 sent").arg(sent);
    if (handedToMailProgram > 0)
        text += QStringLiteral(", %1 handed to the mail program").arg(handedToMailProgram);
    if (!skipped.isEmpty())
        text += QStringLiteral(", %1 skipped (no e-mail address)").arg(skipped.size());
    if (!failed.isEmpty()) text += QStringLiteral(", %1 failed").arg(failed.size());
    return text;
}

QString MailTally::summary() const
{
    // The status line ends with a period, and the skipped and failed names follow on their own
    // lines, joined with CRLF.
    QStringList lines{statusText() + u'.'};
    if (!skipped.isEmpty())
        lines << QStringLiteral("No e-mail address: ") + skipped.join(QStringLiteral(", "));
    if (!failed.isEmpty())
        lines << QStringLiteral("Not sent: ") + failed.join(QStringLiteral(", "));
    return lines.join(QStringLiteral("\r\n"));
}

DocumentBuilder::DocumentBuilder(ReportRun &run) : m_run(run) {}

DocumentBuilder::~DocumentBuilder() = default;

PrintDevice &DocumentBuilder::measure()
{
    // The device is opened once per builder and kept, so every document of a batch is measured on
    // the same page.
    if (!m_device) {
        PrinterSource *printer = m_run.state.printer;
        if (printer && printer->available()) m_device = printer->open();
        // Without a printer the page is the one "Save as PDF" writes.
        if (!m_device) m_device = std::make_unique<PdfDevice>(QString());
    }
    return *m_device;
}

void DocumentBuilder::fitToPage()
{
    PrintDevice &device = measure();
    const int width = m_run.state.width;
    // Refitting happens only when the report width has changed since the last fit.
    if (m_fittedWidth == width) return;
    QFont regular = m_run.state.reportFont;
    regular.setBold(false);
    FitReportFont(device, regular, width, device.pageWidth(), kPaperFloorPoints);
    m_fittedWidth = width;
    // Wrapped lines depend on the fitted font, so the cache is cleared whenever the font is
    // refitted.
    m_wrapped.clear();
}

void DocumentBuilder::StartItemTable()
{
    // Item and packing documents start with one blank title line; each document sets its own title
    // later.
    StartTableReport(m_run, kItemTable, {QString()});
}

void DocumentBuilder::StartPackingTable()
{
    StartTableReport(m_run, kPackingTable, {QString()});
}

void DocumentBuilder::StartStatementTable()
{
    StartTableReport(m_run, kStatementTable, {QStringLiteral("Account Statement")});
}

void DocumentBuilder::restartScript()
{
    // As StartReport, but the lines per page stay as measured: the printer has not changed,
    // and a missing printer is told once per run, not once per message.
    ReportState &state = m_run.state;
    // The rows are dropped and the page count restarts, so the next e-mailed document holds only
    // itself.
    state.script.reset(state.cells);
    state.rowsOnPage = -1;
    state.pageNumber = 0;
}

void DocumentBuilder::startDocument()
{
    ReportState &state = m_run.state;
    // In a printed batch all documents share one script, and the EJECT row puts each one after the
    // first on a new page.
    if (!state.script.isEmpty()) {
        AddRow(state);
        set(state, 0, QStringLiteral("EJECT"));
        state.rowsOnPage = 0;
    }
    AddLetterhead();
    AddTitleRows(state);
}

void DocumentBuilder::addAddressRows(const QString &caption, const QStringList &lines)
{
    ReportState &state = m_run.state;
    // The caption shares the first row with the first line. Later lines go below in the text
    // column only, and an empty list still gives one captioned row.
    AddRow(state);
    set(state, 0, QStringLiteral("L00") + caption);
    set(state, 1, QStringLiteral("L10") + line(lines, 0));
    for (int i = 1; i < lines.size(); ++i) {
        AddRow(state);
        set(state, 1, QStringLiteral("L10") + lines.at(i));
    }
}

void DocumentBuilder::AddLetterhead()
{
    ReportState &state = m_run.state;
    const data::Settings &s = m_run.store.settings;
    const int width = state.width;
    state.rowsOnPage = 0;
    state.pageNumber = 1;
    // LHJustify 2 centres the letterhead on column width/2 and 3 aligns it right at the width. Any
    // other value aligns it left at column 0.
    QString code = QStringLiteral("L00");
    if (s.LHJustify == 2)
        code = QStringLiteral("C") + ColumnText(width / 2);
    else if (s.LHJustify == 3)
        code = QStringLiteral("R") + ColumnText(width);

    PrintDevice &device = measure();
    QFont regular = state.reportFont;
    regular.setBold(false);
    device.setFont(regular);
    // setFont replaced the fitted font, so -1 forces the next WrapText to fit again.
    m_fittedWidth = -1;
    const double resolution = device.resolutionY();
    // The top-margin loop adds rows until lineHeight times the rows reaches resolution times
    // TopMargin. For example, resolution 600, TopMargin 0.5 and lineHeight 100 need 300, so three
    // rows are added.
    const int lineHeight = device.textHeight(QStringLiteral("A"));
    // The top margin, rounded up to whole lines.
    if (s.TopMargin > 0 && lineHeight > 0) {
        while (resolution * s.TopMargin > double(lineHeight) * state.rowsOnPage) AddRow(state);
    }

    // The address fields are joined only to test whether any of them holds text.
    const QString company = s.Company + s.Addr1 + s.Addr2 + s.Addr3 + s.Addr4;
    const bool companyLines = !company.trimmed().isEmpty();
    const QString logo = s.LogoFile.trimmed();
    if (!logo.isEmpty()) {
        AddRow(state);
        set(state, 0, QStringLiteral("I") + code + logo);
        state.script.setAttribute(state.lastRow(), QStringLiteral("S") +
                                                       fixed(s.LogoHeight, 5, 2) +
                                                       fixed(s.LogoWidth, 5, 2));
        // Rows the picture covers when printed.
        const int covered =
            lineHeight > 0 ? int(std::trunc(resolution * s.LogoHeight / lineHeight)) : 0;
        for (int i = 0; i < covered; ++i) AddRow(state);
        // With no company lines below it, the underline goes on the last row the picture covers.
        if (covered > 1 && !companyLines)
            state.script.setAttribute(state.lastRow(), QStringLiteral("U"));
    }
    if (companyLines) {
        QStringList rows = {s.Company.trimmed(), s.Addr1.trimmed(), s.Addr2.trimmed()};
        // Addr3 gets a row, even when blank, whenever Addr4 has text, so Addr4 never moves up into
        // Addr3's place.
        if (!s.Addr3.trimmed().isEmpty() || !s.Addr4.trimmed().isEmpty())
            rows << s.Addr3.trimmed();
        if (!s.Addr4.trimmed().isEmpty()) rows << s.Addr4.trimmed();
        for (const QString &text : rows) {
            AddRow(state);
            set(state, 0, code + text);
            state.script.setAttribute(state.lastRow(), QStringLiteral("B"));
        }
        // Every company row is bold; the last is also marked U.
        state.script.setAttribute(state.lastRow(), QStringLiteral("BU"));
    }
    // Today's date is printed right-aligned at the report width, followed by one blank row.
    AddRow(state);
    set(state, 0,
        QStringLiteral("R") + ColumnText(width) +
            state.locale.formatDate(core::dayFromDate(core::Clock::current().today())));
    AddRow(state);
}

QStringList DocumentBuilder::WrapText(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Blank text gives an empty list, and printWrapped then adds no rows at all.
    if (trimmed.isEmpty()) return {};
    fitToPage();
    // Products' printed texts repeat from invoice to invoice: each is wrapped once a run.
    const auto known = m_wrapped.constFind(trimmed);
    if (known != m_wrapped.cend()) return *known;

    PrintDevice &device = measure();
    // The wrap width is the report width in characters times the width of "B".
    const int wrapWidth = m_run.state.width * device.textWidth(QStringLiteral("B"));
    QStringList lines{QString()};
    // Splits the last line where it grew wider than the report: after its last blank, or,
    // for a word wider than a whole line, before its last character.
    std::function<void()> split = [&] {
        QString &current = lines.last();
        // One character is left alone however wide it is, so the recursion always ends.
        if (current.size() < 2 || device.textWidth(current) <= wrapWidth) return;
        const int blank = int(current.lastIndexOf(u' '));
        // For example, with room for 10 characters, "hello world" splits into "hello " and
        // "world". A blank-free "abcdefghijk" keeps "abcdefghij" and moves "k" on.
        const int keep = blank >= 0 ? blank + 1 : int(current.size()) - 1;
        const QString rest = current.mid(keep);
        current.truncate(keep);
        lines.append(rest);
        split();
    };
    // Each character is added and the line re-checked. A newline starts a new line, and carriage
    // returns are dropped.
    for (const QChar c : trimmed) {
        if (c == u'\n') {
            lines.append(QString());
        } else if (c != u'\r') {
            lines.last().append(c);
            split();
        }
    }
    m_wrapped.insert(trimmed, lines);
    return lines;
}

void DocumentBuilder::printWrapped(const QString &text)
{
    const QStringList lines = WrapText(text);
    if (lines.isEmpty()) return;
    ReportState &state = m_run.state;
    // A blank row separates the wrapped text from what precedes it.
    AddRow(state);
    for (const QString &l : lines) {
        NewPageIfNeeded(state, state.rowsOnPage + 1, false);
        AddRow(state);
        set(state, 0, QStringLiteral("L00") + l);
    }
}

void DocumentBuilder::addItemRows(const invoicing::ItemList &items, int customer)
{
    ReportState &state = m_run.state;
    const core::Locale &locale = m_run.store.locale;
    for (const invoicing::ItemRow &row : items) {
        // Room is asked for three rows: the item plus up to two extra lines, so an item stays on
        // one page.
        NewPageIfNeeded(state, state.rowsOnPage + 3, true);
        const double amount = invoicing::LineAmount(row, locale);
        AddRow(state);
        // Empty entries mark divider cells, which take their code alone.
        const QStringList texts = {{},
                                   row[invoicing::kProductId],
                                   {},
                                   row[invoicing::kDescription],
                                   {},
                                   row[invoicing::kUnitPrice],
                                   {},
                                   row[invoicing::kQuantity],
                                   {},
                                   locale.formatNumber(amount, 12, 2),
                                   {}};
        for (int c = 0; c < kItemCodes.size(); ++c)
            set(state, c, texts[c].isEmpty() ? kItemCodes[c] : kItemCodes[c] + texts[c]);
        auto extraLine = [&](const QString &text) {
            AddRow(state);
            for (int c : {0, 2, 4, 6, 8, 10}) set(state, c, kItemCodes[c]);
            set(state, 3, QStringLiteral("L13") + text);
        };
        const QString second = row[invoicing::kSecondLine].trimmed();
        if (!second.isEmpty()) extraLine(second);
        const QString licence = row[invoicing::kLicenceCode].trimmed();
        if (!licence.isEmpty())
            extraLine(QStringLiteral("License No. ") + licence + QString::number(customer));
    }
}

void DocumentBuilder::addTotalsRow(const QString &label, double amount)
{
    ReportState &state = m_run.state;
    // The label goes right-aligned in cell 7 and the amount in cell 9, with divider codes in cells
    // 8 and 10.
    AddRow(state);
    set(state, 7, QStringLiteral("R59") + label);
    set(state, 8, QStringLiteral("V60"));
    set(state, 9, QStringLiteral("R72") + m_run.store.locale.formatNumber(amount, 12, 2));
    set(state, 10, QStringLiteral("V73"));
}

double DocumentBuilder::addTotals(const invoicing::ItemList &items, double discount, double ship,
                                  double tax, const QString *note)
{
    ReportState &state = m_run.state;
    const data::Settings &s = m_run.store.settings;
    const core::Locale &locale = m_run.store.locale;
    const invoicing::Amounts amounts =
        invoicing::ComputeAmounts(items, discount, ship, tax, locale);
    bool noteShown = false;
    // The discount row is shown only for a positive discount and carries the discount as a
    // negative amount.
    if (discount > 0) {
        addTotalsRow(locale.formatNumber(discount, 5, 2) + QStringLiteral("% Discount:"),
                     -amounts.discount);
        // The note takes cell 0 of the first totals row: the discount row when there is one,
        // otherwise the subtotal row.
        if (note) set(state, 0, QStringLiteral("L01") + *note);
        noteShown = true;
    }
    addTotalsRow(QStringLiteral("SubTotal:"), amounts.subtotal);
    if (note && !noteShown) set(state, 0, QStringLiteral("L01") + *note);
    if (ship != 0) addTotalsRow(s.ShipLine.trimmed() + u':', ship);
    if (tax != 0) addTotalsRow(s.TaxLine.trimmed() + u':', tax);
    // Without computed lines the total stands where the subtotal stood.
    if (ship != 0 || tax != 0)
        addTotalsRow(QStringLiteral("Total:"), amounts.total);
    else {
        set(state, 7, QStringLiteral("R59Total:"));
        set(state, 9, QStringLiteral("R72") + locale.formatNumber(amounts.total, 12, 2));
    }
    return amounts.total;
}

void DocumentBuilder::InvoiceDocument(const invoicing::CurrentInvoice &invoice,
                                      InvoiceMode mode, Delivery delivery)
{
    ReportState &state = m_run.state;
    const data::Settings &s = m_run.store.settings;
    const core::Locale &locale = m_run.store.locale;
    const data::InvoiceBuffer &h = invoice.header;
    // Texts of the settings are held as stored: their users trim them.
    const QString title = mode == InvoiceMode::Invoice ? s.InvTitle.trimmed()
                          : h.Due > 0                  ? QStringLiteral("Bill")
                                                       : QStringLiteral("Statement");
    state.titleLines = {title};
    startDocument();

    AddRow(state);
    // The first two bill-to lines sit beside the invoice number and date. Any further lines follow
    // below them.
    AddRow(state);
    set(state, 0, QStringLiteral("L00Bill To:"));
    set(state, 1, QStringLiteral("L10") + line(invoice.billTo, 0));
    set(state, 2, QStringLiteral("R60Invoice No:"));
    set(state, 3, QStringLiteral("L62") + QString::number(h.IvNo));
    AddRow(state);
    set(state, 1, QStringLiteral("L10") + line(invoice.billTo, 1));
    set(state, 2, QStringLiteral("R60Invoice Date:"));
    set(state, 3, QStringLiteral("L62") + locale.formatDate(h.IDate));
    for (int i = 2; i < invoice.billTo.size(); ++i) {
        AddRow(state);
        set(state, 1, QStringLiteral("L10") + invoice.billTo.at(i));
    }
    // The ship-to block is printed only when the invoice ships to a customer other than the one
    // billed.
    if (h.ShipTo != h.CuNo) {
        AddRow(state);
        addAddressRows(QStringLiteral("Ship To:"), invoice.shipTo);
    }
    AddColumnHeadings(state);
    addItemRows(invoice.items, h.CuNo);
    SetLastRowAttribute(state, QStringLiteral("U"));
    // Seven rows is the most the totals block can take: discount, subtotal, shipping, tax, total,
    // paid and balance.
    NewPageIfNeeded(state, state.rowsOnPage + 7, true);

    // The note ("Credit Card or Note") stands beside the totals on paper only.
    const bool printing = delivery == Delivery::Print;
    addTotals(invoice.items, h.Discount, h.Ship, h.Tax, printing ? &h.IMemo : nullptr);
    addTotalsRow(QStringLiteral("Amount Paid:"), invoicing::PaymentsTotal(invoice.payments, locale));
    addTotalsRow(QStringLiteral("Balance Due:"), h.Due);
    AddRow(state);
    set(state, 10, QStringLiteral("H6073"));

    if (mode == InvoiceMode::Invoice) {
        // The products' printed texts and the invoice remark appear on invoices only, not on bills
        // or statements.
        for (const invoicing::ItemRow &row : invoice.items) printWrapped(row[invoicing::kPrintedText]);
        printWrapped(h.REM);
    }
    if (delivery == Delivery::EMail) {
        // The subject is the document title, and the name ("Invoice " or "Bill for invoice " plus
        // the number) is what the tally lists if the invoice is skipped or fails.
        handOff(invoice.billToEmail, title,
                (mode == InvoiceMode::Invoice ? QStringLiteral("Invoice ")
                                              : QStringLiteral("Bill for invoice ")) +
                    QString::number(h.IvNo));
    }
}

void DocumentBuilder::EstimateDocument(const invoicing::CurrentEstimate &estimate,
                                       Delivery delivery)
{
    ReportState &state = m_run.state;
    const QString title = m_run.store.settings.EstTitle.trimmed();
    const core::Locale &locale = m_run.store.locale;
    const data::EstimateBuffer &h = estimate.header;
    state.titleLines = {title};
    startDocument();
    AddRow(state);
    AddRow(state);
    set(state, 0, QStringLiteral("L00") + line(estimate.billTo, 0));
    set(state, 1, QStringLiteral("R60") + title + QStringLiteral(" No:"));
    set(state, 2, QStringLiteral("L62") + QString::number(h.EstNo));
    AddRow(state);
    set(state, 0, QStringLiteral("L00") + line(estimate.billTo, 1));
    set(state, 1, QStringLiteral("R60") + title + QStringLiteral(" Date:"));
    set(state, 2, QStringLiteral("L62") + locale.formatDate(h.EstDate));
    for (int i = 2; i < estimate.billTo.size(); ++i) {
        AddRow(state);
        set(state, 0, QStringLiteral("L00") + estimate.billTo.at(i));
    }
    AddColumnHeadings(state);
    addItemRows(estimate.items, h.CuNo);
    SetLastRowAttribute(state, QStringLiteral("U"));
    // Five rows is the most an estimate's totals can take: discount, subtotal, shipping, tax and
    // total.
    NewPageIfNeeded(state, state.rowsOnPage + 5, true);
    addTotals(estimate.items, h.Discount, h.Ship, h.Tax, nullptr);
    AddRow(state);
    set(state, 10, QStringLiteral("H6073"));
    for (const invoicing::ItemRow &row : estimate.items) printWrapped(row[invoicing::kPrintedText]);
    printWrapped(h.REM);
    if (delivery == Delivery::EMail) {
        handOff(estimate.billToEmail, title, QStringLiteral("Estimate ") + QString::number(h.EstNo));
    }
}

void DocumentBuilder::PackingListDocument(const invoicing::CurrentInvoice &invoice)
{
    ReportState &state = m_run.state;
    state.titleLines = {QStringLiteral("Packing List")};
    startDocument();
    AddRow(state);
    AddRow(state);
    addAddressRows(QStringLiteral("Ship To:"), invoice.shipTo);
    AddRow(state);
    AddRow(state);
    set(state, 0, QStringLiteral("L00Invoice No:  ") + QString::number(invoice.header.IvNo));
    AddRow(state);
    AddColumnHeadings(state);
    for (const invoicing::ItemRow &row : invoice.items) {
        NewPageIfNeeded(state, state.rowsOnPage + 3, true);
        AddRow(state);
        // Packing lists show no prices or totals, only what is shipped.
        const QStringList texts = {{}, row[invoicing::kProductId], {},
                                   row[invoicing::kDescription], {}, row[invoicing::kQuantity],
                                   {}};
        for (int c = 0; c < kPackingCodes.size(); ++c)
            set(state, c, kPackingCodes[c] + texts[c]);
        const QString second = row[invoicing::kSecondLine].trimmed();
        if (!second.isEmpty()) {
            AddRow(state);
            for (int c : {0, 2, 4, 6}) set(state, c, kPackingCodes[c]);
            set(state, 3, QStringLiteral("L13") + second);
        }
    }
    SetLastRowAttribute(state, QStringLiteral("U"));
}

void DocumentBuilder::StatementDocument(const std::vector<StatementLine> &lines,
                                        const QStringList &billTo, const QString &email,
                                        Delivery delivery)
{
    ReportState &state = m_run.state;
    const core::Locale &locale = m_run.store.locale;
    startDocument();
    AddRow(state);
    addAddressRows(QStringLiteral("To:"), billTo);
    AddColumnHeadings(state);
    double charges = 0, payments = 0, due = 0;
    // Each line holds five texts: invoice number, date, charges, payments and amount due.
    for (const StatementLine &l : lines) {
        NewPageIfNeeded(state, state.rowsOnPage + 1, true);
        AddRow(state);
        const QStringList texts = {{}, l[0], {}, l[1], {}, l[2], {}, l[3], {}, l[4], {}};
        for (int c = 0; c < kStatementCodes.size(); ++c)
            set(state, c, kStatementCodes[c] + texts[c]);
        // The totals add the amounts as their texts read back.
        charges = plus(charges, locale.parseNumber(l[2].trimmed()));
        // For example, charges "12.50" and "7.25" read back as 19.75 for the Totals row.
        payments = plus(payments, locale.parseNumber(l[3].trimmed()));
        due = plus(due, locale.parseNumber(l[4].trimmed()));
    }
    SetLastRowAttribute(state, QStringLiteral("U"));
    NewPageIfNeeded(state, state.rowsOnPage + 1, true);
    AddRow(state);
    set(state, 1, QStringLiteral("R18Totals"));
    set(state, 4, QStringLiteral("V20"));
    set(state, 5, QStringLiteral("R31") + locale.formatNumber(charges, 11, 2));
    set(state, 6, QStringLiteral("V33"));
    set(state, 7, QStringLiteral("R44") + locale.formatNumber(payments, 11, 2));
    set(state, 8, QStringLiteral("V46"));
    set(state, 9, QStringLiteral("R57") + locale.formatNumber(due, 11, 2));
    set(state, 10, QStringLiteral("V59"));
    AddRow(state);
    set(state, 10, QStringLiteral("H2059"));
    if (delivery == Delivery::EMail) {
        handOff(email, QStringLiteral("Account Statement"),
                QStringLiteral("Statement to ") + line(billTo, 0));
    }
}

void DocumentBuilder::handOff(const QString &email, const QString &title, const QString &name)
{
    // The script is reset after sending so that the next customer's message does not carry this
    // document.
    send(email, title, name);
    restartScript();
}

void DocumentBuilder::send(const QString &email, const QString &title, const QString &name)
{
    const QString address = email.trimmed();
    // Three characters or fewer count as no address. For example, "a@b" is skipped: the name is
    // recorded, the counter does not advance and nothing is sent.
    if (address.size() <= 3) {
        m_mail.skipped << name;
        return;
    }
    ++m_mail.counter;
    // The counter numbers the send attempts in the status text, whatever their outcome.
    core::ShowStatus(m_run.status, QStringLiteral("Sending EMail ") + QString::number(m_mail.counter));
    mail::MailMessage message;
    message.recipients = {address};
    message.subject = title.trimmed();
    message.body = PlainText(m_run.state, {false, true});
    // Each outcome raises exactly one tally, and only failures are listed by name.
    switch (m_run.ui.sendMail(message)) {
    case mail::MailSender::Outcome::Sent: ++m_mail.sent; break;
    case mail::MailSender::Outcome::HandedToMailProgram: ++m_mail.handedToMailProgram; break;
    case mail::MailSender::Outcome::Failed: m_mail.failed << name; break;
    }
    core::ShowStatus(m_run.status, QString());
}

} // namespace reports
