/*
 * Builds and runs the Stationery Setup window on SetupDialog. The constructor lays out a form of
 * text boxes, three MoneyBox measures and a justification choice, and FormShow() copies the
 * settings record into them. BtnLogoClick() picks a picture file and shortens its path.
 * BtnSaveClick() checks the texts, reads the measures and copies everything back into the settings
 * before one writeSettings() call. Letterhead, closing and signature texts are trimmed both when
 * loaded and when saved.
 */
#include "StationaryU.h"

#include "MoneyFormats.h"
#include "SetupChoices.h"
#include "core/Prompts.h"
#include "data/Catalogue.h"
#include "data/DataStore.h"
#include "masters/EnterMovesFocus.h"
#include "masters/MoneyBox.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit *textBox(QWidget *parent, const char *field)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(field));
    // Capping the box at the field's stored length in the QLR3A table stops longer entries from
    // being typed at all.
    box->setMaxLength(data::StoredTextLength(data::TableId::QLR3A, field));
    return box;
}

// A measure box followed by "Inches".
QWidget *inches(QWidget *parent, MoneyBox *box)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box);
    layout->addWidget(new QLabel(QStringLiteral("Inches"), row));
    layout->addStretch();
    return row;
}

// Whether `path` names a file; a name without a folder is one in the data directory `data`.
bool isFile(const QString &data, const QString &path)
{
    // An empty path is refused before any lookup. A relative name is joined to the data directory,
    // while QDir::filePath leaves an absolute path as it is. A folder of that name does not count
    // as a file.
    return !path.isEmpty() && QFileInfo(QDir(data).filePath(path)).isFile();
}

} // namespace

TStationary::TStationary(data::DataStore &store, std::function<void(int)> showHelp,
                         QWidget *parent)
    : SetupDialog(store, QStringLiteral("Stationery Setup"), kHelpTopic, std::move(showHelp),
                  parent)
{
    setObjectName(QStringLiteral("TStationary"));
    auto *outer = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    outer->addLayout(form);
    auto measure = [this](const char *name) {
        auto *box = new MoneyBox(invoicing::kPercentFormat, m_store.locale, m_store.prompts(),
                                 this);
        box->setObjectName(QLatin1String(name));
        return box;
    };
    m_logoButton = new QPushButton(QStringLiteral("Logo File"), this);
    m_logoButton->setObjectName(QStringLiteral("BtnLogo"));
    // Without auto-default the button never becomes the button that Enter presses, so Enter in a
    // box cannot open the file chooser.
    m_logoButton->setAutoDefault(false);
    m_logo = textBox(this, "LogoFile");
    m_logo->setMinimumWidth(320);
    form->addRow(m_logoButton, m_logo);
    m_topMargin = measure("TopMargin");
    m_logoHeight = measure("LogoHeight");
    m_logoWidth = measure("LogoWidth");
    // Only the top margin shows a minus in red; the logo's size is a plain measure.
    m_logoHeight->setColoured(false);
    m_logoWidth->setColoured(false);
    form->addRow(QStringLiteral("Top Margin:"), inches(this, m_topMargin));
    form->addRow(QStringLiteral("Logo Height:"), inches(this, m_logoHeight));
    form->addRow(QStringLiteral("Width:"), inches(this, m_logoWidth));
    // Only the company line and the first address line get captions; the other three address rows
    // are left blank so they read as one address block.
    const char *const letterhead[5] = {"Company", "Addr1", "Addr2", "Addr3", "Addr4"};
    for (int i = 0; i < 5; ++i) {
        m_letterhead[i] = textBox(this, letterhead[i]);
        form->addRow(i == 0   ? QStringLiteral("Company Name:")
                     : i == 1 ? QStringLiteral("Address:")
                              : QString(),
                     m_letterhead[i]);
    }
    auto *justify = new QGroupBox(QStringLiteral(" Justification "), this);
    m_justify = invoicing::AddChoices(
        justify, QStringLiteral("LHJustify"),
        {QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right")});
    form->addRow(QString(), justify);
    m_closing = textBox(this, "CloLine");
    m_signature = textBox(this, "SigLine");
    form->addRow(QStringLiteral("Closing Line:"), m_closing);
    form->addRow(QStringLiteral("Signature Line:"), m_signature);
    finishLayout(outer);
    // The order of this list is the order in which Enter moves through the boxes; the logo button
    // and the justification choice are left out of it.
    EnterMovesFocus::install(this, {m_logo, m_topMargin, m_logoHeight, m_logoWidth,
                                    m_letterhead[0], m_letterhead[1], m_letterhead[2],
                                    m_letterhead[3], m_letterhead[4], m_closing, m_signature});
    connect(m_logoButton, &QPushButton::clicked, this, [this] { BtnLogoClick(); });
}

void TStationary::FormShow()
{
    const data::Settings &s = m_store.settings;
    // Masks are rebuilt on every showing, before setValue(), so each value is formatted by the
    // current mask.
    for (MoneyBox *box : {m_topMargin, m_logoHeight, m_logoWidth}) box->buildMask();
    m_topMargin->setValue(s.TopMargin);
    m_logoHeight->setValue(s.LogoHeight);
    m_logoWidth->setValue(s.LogoWidth);
    m_logo->setText(s.LogoFile);
    const QString *texts[5] = {&s.Company, &s.Addr1, &s.Addr2, &s.Addr3, &s.Addr4};
    for (int i = 0; i < 5; ++i) m_letterhead[i]->setText(texts[i]->trimmed());
    m_closing->setText(s.CloLine.trimmed());
    m_signature->setText(s.SigLine.trimmed());
    // Any stored value other than 2 or 3, such as 0 or 4, selects Left (1).
    invoicing::MarkChoice(m_justify, s.LHJustify == 2 || s.LHJustify == 3 ? s.LHJustify : 1);
    m_logo->setFocus();
}

void TStationary::BtnLogoClick()
{
    // The chooser may change the working directory, which is the data directory.
    const QString working = QDir::currentPath();
    const QString start = m_logo->text().trimmed();
    QString chosen = m_store.prompts().openFile(QStringLiteral("Logo File"), start,
                                                kPictureFilter);
    // The working directory is restored straight after the chooser so that relative names,
    // including the logo's, still resolve against the data directory.
    QDir::setCurrent(working);
    // An empty result falls back to the name already in the box, which then goes through the same
    // checks; if that is not a file either, the box is cleared.
    if (chosen.isEmpty()) chosen = start;
    if (!isFile(m_store.directory(), chosen)) {
        m_logo->clear();
        return;
    }
    // A picture in the data directory is kept by its name there, so the path stays short.
    const QString relative = QDir(m_store.directory()).relativeFilePath(chosen);
    // For example, with data directory C:/Inv, C:/Inv/art/logo.png becomes art/logo.png, while
    // C:/pics/logo.png gives ../pics/logo.png and so stays absolute.
    if (!relative.startsWith(QLatin1String(".."))) chosen = relative;
    // A name still longer than the box allows leaves the box unchanged; the path is never
    // truncated.
    if (chosen.size() > m_logo->maxLength()) {
        m_store.prompts().information(
            QStringLiteral("The name of the logo file is longer than the %1 characters that "
                           "can be stored. Please move the picture into the data directory or "
                           "a folder with a shorter name.")
                .arg(m_logo->maxLength()));
        return;
    }
    m_logo->setText(chosen);
}

bool TStationary::BtnSaveClick()
{
    // Each pair carries a caption so that the warning can name the box; all four address lines
    // report as "Address:".
    if (!textsStorable({{QStringLiteral("Logo File"), m_logo->text()},
                        {QStringLiteral("Company Name:"), m_letterhead[0]->text()},
                        {QStringLiteral("Address:"), m_letterhead[1]->text()},
                        {QStringLiteral("Address:"), m_letterhead[2]->text()},
                        {QStringLiteral("Address:"), m_letterhead[3]->text()},
                        {QStringLiteral("Address:"), m_letterhead[4]->text()},
                        {QStringLiteral("Closing Line:"), m_closing->text()},
                        {QStringLiteral("Signature Line:"), m_signature->text()}}))
        return false;
    // Any unreadable measure returns before the first assignment to the settings, so a refused
    // save changes no field.
    const std::optional<double> margin = m_topMargin->value();
    if (!margin) return false;
    const std::optional<double> height = m_logoHeight->value();
    if (!height) return false;
    const std::optional<double> width = m_logoWidth->value();
    if (!width) return false;
    data::Settings &s = m_store.settings;
    s.TopMargin = *margin;
    s.LogoHeight = *height;
    s.LogoWidth = *width;
    // A picture that is not there is not kept.
    const QString logo = m_logo->text().trimmed();
    s.LogoFile = isFile(m_store.directory(), logo) ? logo : QString();
    QString *texts[5] = {&s.Company, &s.Addr1, &s.Addr2, &s.Addr3, &s.Addr4};
    for (int i = 0; i < 5; ++i) *texts[i] = m_letterhead[i]->text().trimmed();
    s.CloLine = m_closing->text().trimmed();
    s.SigLine = m_signature->text().trimmed();
    // Values below 1 from ChosenValue are stored as 1, Left.
    s.LHJustify = std::max(1, invoicing::ChosenValue(m_justify));
    m_store.writeSettings();
    return true;
}
