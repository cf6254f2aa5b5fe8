#pragma once

#include "DocumentBuilder.h"

#include <QString>

namespace reports {

struct ReportRun;

inline const QString kNoInvoicesToSelect = QStringLiteral("No invoices to select.");
inline const QString kNoEstimatesToSelect = QStringLiteral("No estimates to select.");

// How a batch finds its documents: the invoices of a period (for bills and statements, those
// with something due), or records chosen one by one in a pick list.
enum class BatchChoice { ByDates, Chosen };

// The invoices or bills of a period (today for invoices, the month for bills, offered in the
// date-span dialog) or of invoices chosen one by one; printed together in the viewer, or each
// e-mailed to its customer.
void InvoiceBatch(ReportRun &run, BatchChoice choice, InvoiceMode mode, Delivery delivery);
// The packing lists of the invoices of a period (today offered).
void PackingListBatch(ReportRun &run);
// Estimates chosen one by one, printed or e-mailed.
void EstimateBatch(ReportRun &run, Delivery delivery);
// Account statements: of every customer with an invoice due in the period (the month offered),
// customers in postal-code order; or of customers chosen one by one, with all their invoices.
void StatementBatch(ReportRun &run, BatchChoice choice, Delivery delivery);

// The statement line of the invoice in the invoice buffer: its number and date, charges (the
// unrounded items less the discount, plus the computed lines), payments and the stored amount
// due. ITM5 and PMT must be open.
StatementLine StatementLineOf(data::DataStore &store);

// Ends a batch: a printed one is shown in the viewer when it holds anything; an e-mailed one
// tells in the status text and a message what was sent, skipped and failed (unless `quiet`:
// the batch had nothing to choose from and said so). Then the report is finished and the
// tables closed.
void finishBatch(ReportRun &run, DocumentBuilder &docs, Delivery delivery, bool quiet);

} // namespace reports
