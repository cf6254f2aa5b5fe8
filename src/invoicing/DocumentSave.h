#pragma once

#include "invoicing/Documents.h"

#include <QString>

namespace core {
class Prompts;
}
namespace data {
class DataStore;
}

// What the editors' Save does with the tables: number a new document, store it, and leave no
// record marked deleted behind. The tables of InvoiceStore.h and EstimateStore.h must be open.
namespace invoicing {

// Numbers have six digits: the number key of every number tag holds six characters.
constexpr int kLastDocumentNumber = 999999;

inline const QString kFirstNumberTitle = QStringLiteral("FIRST INVOICE");
inline const QString kFirstInvoiceQuestion =
    QStringLiteral("What invoice number would you like to start with?");
inline const QString kFirstEstimateQuestion =
    QStringLiteral("What estimate number would you like to start with?");

// Asks for the first number of a table (prompt titled kFirstNumberTitle, default "1"). The
// answer counts when it is a whole number from 1 to kLastDocumentNumber; any other answer, and
// a cancelled prompt, give 1.
int AskStartNumber(core::Prompts &prompts, const QString &question);

// A document of which nothing is stored yet (`record` 0) takes its number now: the next number
// of its table, or the answer to the start prompt when that is 1. A document whose earlier Save
// stopped part-way keeps the number its stored header carries, so a second Save completes that
// record and no number is ever stored twice. A number beyond kLastDocumentNumber is refused
// with a message before anything is written. False (with the message shown) when that
// happens; the number is then taken back.
bool NumberNewInvoice(data::DataStore &store, CurrentInvoice &invoice);
bool NumberNewEstimate(data::DataStore &store, CurrentEstimate &estimate);

// Save: numbering, then header, items and payments (InvoiceStore.h); when all of that was
// stored, the customer note goes to the bill-to customer; then the packs. A step that fails
// shows its message and ends the save there, what was written before staying written. True
// when everything was stored.
bool SaveInvoice(data::DataStore &store, CurrentInvoice &invoice);
bool SaveEstimate(data::DataStore &store, CurrentEstimate &estimate);

} // namespace invoicing
