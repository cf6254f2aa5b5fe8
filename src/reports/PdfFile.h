#pragma once

#include <QString>

namespace core {
class Prompts;
}

// Printing to a PDF file instead of the printer: choosing the file and putting it in place.
namespace reports {

// Asks for the PDF file's name with the save-file dialog titled `title`, the working directory
// kept. A name typed without an extension gets ".pdf", and replacing an existing file of that
// name is asked about apart (the dialog asked about the name as typed). Empty when cancelled.
QString ChoosePdfFile(core::Prompts &prompts, const QString &title);

// Where a PDF is written before it is complete: beside its place, so that a failure keeps any
// older file of that name.
QString PartialPdfName(const QString &name);

// Moves the complete file `partial` over `name`; on failure removes `partial`, shows "Unable to
// save to: " and the name, and returns false.
bool PlacePdfFile(core::Prompts &prompts, const QString &partial, const QString &name);

} // namespace reports
