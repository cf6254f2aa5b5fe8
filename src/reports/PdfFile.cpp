/*
 * Handles a report printed to PDF: asking for the file name, naming the partial file that is
 * written first, and moving the complete file over the chosen name.
 */
#include "PdfFile.h"

#include "core/Prompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace reports {

QString ChoosePdfFile(core::Prompts &prompts, const QString &title)
{
    const QString cwd = QDir::currentPath();
    QString name = prompts.saveFile(title, QString(), QStringLiteral("PDF files (*.pdf)"));
    // Restores the working directory in case the dialog moved it.
    QDir::setCurrent(cwd);
    if (name.isEmpty())
        return {};
    if (QFileInfo(name).suffix().isEmpty()) {
        name += QStringLiteral(".pdf");
        // The dialog asked about the name as typed, not about this one.
        if (QFileInfo::exists(name) &&
            !prompts.confirmYesNo(name + QStringLiteral(" already exists.\nDo you want to replace it?"),
                                  title))
            return {};
    }
    return name;
}

QString PartialPdfName(const QString &name)
{
    return name + QStringLiteral(".part");
}

bool PlacePdfFile(core::Prompts &prompts, const QString &partial, const QString &name)
{
    bool ok = true;
    // The old file is removed first because QFile::rename does not replace an existing file.
    if (QFile::exists(name))
        ok = QFile::remove(name);
    if (ok)
        ok = QFile::rename(partial, name);
    if (!ok) {
        // Removes the leftover partial file, so for example no "report.pdf.part" stays beside
        // "report.pdf".
        QFile::remove(partial);
        prompts.information(QStringLiteral("Unable to save to: ") + name);
    }
    return ok;
}

} // namespace reports
