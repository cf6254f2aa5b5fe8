/*
 * Drives the modal import window for one kind. run() opens ImportF, lists that kind's formats by
 * record number in m_records, and shows the dialog. Choosing a format or a file rebuilds the
 * preview through PreviewImport. Importing takes a safety copy first, runs RunImport with the
 * window as its status sink, and stamps the result, which makes the undo button available. While a
 * format is chosen, m_current and the table cursor point at the same ImportF record, and
 * m_store.importFormat holds that record.
 */
#include "ImportU.h"

#include "FmtDefU.h"
#include "ImportEngine.h"
#include "ImportUndo.h"
#include "core/Prompts.h"
#include "data/DataStore.h"
#include "masters/DialogButton.h"
#include "masters/Picker.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using data::TableId;
using import::ImportKind;

namespace {

constexpr int kPreviewRows = 10;

QString kindNoun(ImportKind kind)
{
    return kind == ImportKind::Customers ? QStringLiteral("customers") : QStringLiteral("products");
}

} // namespace

TImport::TImport(data::DataStore &store, masters::Picker &picker, TFmtDef &formatEditor,
                 std::function<void(int topic)> showHelp, QWidget *parent)
    : QDialog(parent), m_store(store), m_picker(picker), m_editor(formatEditor),
      m_showHelp(std::move(showHelp))
{
    setObjectName(QStringLiteral("TImport"));
    setWindowTitle(QStringLiteral("Import"));
    setModal(true);
    auto button = [this](const char *name, const QString &caption) {
        return masters::DialogButton(this, name, caption);
    };
    m_formats = new QComboBox(this);
    m_formats->setObjectName(QStringLiteral("ImportFormat"));
    m_file = new QLineEdit(this);
    m_file->setObjectName(QStringLiteral("ImportFile"));
    m_browse = button("BtnBrowse", QStringLiteral("Browse"));
    m_add = button("BtnAdd", QStringLiteral("Add"));
    m_edit = button("BtnEdit", QStringLiteral("Edit"));
    m_import = button("BtnImport", QStringLiteral("Import"));
    m_undo = button("BtnUndo", QStringLiteral("Undo Last Import"));
    m_exit = button("BtnExit", QStringLiteral("Exit"));
    m_help = button("BtnHelp", QStringLiteral("Help"));
    m_preview = new QTableWidget(this);
    m_preview->setObjectName(QStringLiteral("Preview"));
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview->verticalHeader()->hide();
    m_counts = new QLabel(this);
    m_counts->setObjectName(QStringLiteral("PreviewCounts"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("StatusLine"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("Progress"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);

    auto *outer = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Import Format"), this), 0, 0);
    grid->addWidget(m_formats, 0, 1);
    auto *formatButtons = new QHBoxLayout;
    formatButtons->addWidget(m_add);
    formatButtons->addWidget(m_edit);
    grid->addLayout(formatButtons, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Import from File"), this), 1, 0);
    grid->addWidget(m_file, 1, 1);
    grid->addWidget(m_browse, 1, 2);
    grid->setColumnStretch(1, 1);
    outer->addLayout(grid);
    outer->addWidget(new QLabel(QStringLiteral("Preview"), this));
    outer->addWidget(m_preview, 1);
    outer->addWidget(m_counts);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_import);
    buttons->addWidget(m_undo);
    buttons->addStretch();
    buttons->addWidget(m_help);
    buttons->addWidget(m_exit);
    outer->addLayout(buttons);
    auto *statusRow = new QHBoxLayout;
    statusRow->addWidget(m_status, 1);
    statusRow->addWidget(m_progress);
    outer->addLayout(statusRow);
    resize(720, 460);

    // activated fires only when the user picks an entry, so the setCurrentIndex in fillFormatList
    // does not call FormatListChange back.
    connect(m_formats, &QComboBox::activated, this, [this](int i) { FormatListChange(i); });
    connect(m_file, &QLineEdit::editingFinished, this, [this] { refreshPreview(); });
    connect(m_browse, &QPushButton::clicked, this, [this] { BtnBrowseClick(); });
    connect(m_add, &QPushButton::clicked, this, [this] { BtnAddClick(); });
    connect(m_edit, &QPushButton::clicked, this, [this] { BtnEditClick(); });
    connect(m_import, &QPushButton::clicked, this, [this] { BtnImportClick(); });
    connect(m_undo, &QPushButton::clicked, this, [this] { BtnUndoClick(); });
    connect(m_exit, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_help, &QPushButton::clicked, this, [this] {
        if (m_showHelp)
            m_showHelp(helpTopic());
    });
}

void TImport::run(ImportKind kind)
{
    m_kind = kind;
    m_statusTexts.clear();
    showStatus(QString());
    // If ImportF cannot be opened, the window is not shown at all.
    if (!m_store.OpenImportF())
        return;
    // A format from an earlier run may belong to the other kind; with 0, fillFormatList falls back
    // to the first format of this kind.
    m_current = 0;
    fillFormatList();
    refreshUndo();
    exec();
}

void TImport::fillFormatList()
{
    DATA4 *formats = m_store.data(TableId::ImportF);
    m_formats->clear();
    m_records.clear();
    FIELD4 *type = d4field(formats, "FmtType");
    // Every ImportF record is visited, and only those whose FmtType equals the window's kind
    // become entries. m_records keeps the list index and the record number aligned.
    for (int rc = d4top(formats); rc == 0; rc = d4skip(formats, 1)) {
        if (f4long(type) != int(m_kind))
            continue;
        m_store.LoadImportF();
        m_formats->addItem(m_store.importFormat.FmtName.trimmed());
        m_records.append(int(d4recNo(formats)));
    }
    if (m_records.isEmpty()) {
        m_current = 0;
        // The placeholder entry has no record number, so FormatListChange ignores it through its
        // range check. m_current stays 0, and Import and the preview both refuse to run.
        m_formats->addItem(QStringLiteral("Click Add to create a format"));
        import::ClearFormat(m_store.importFormat, int(m_kind));
    } else {
        // The remembered format may have been deleted, for example in the editor. The first format
        // of the kind is then chosen.
        if (!m_records.contains(m_current))
            m_current = m_records.first();
        m_formats->setCurrentIndex(int(m_records.indexOf(m_current)));
        // The scan left the cursor past the last record, so the chosen record is reached again and
        // loaded into importFormat.
        d4go(formats, m_current);
        m_store.LoadImportF();
    }
    refreshPreview();
}

void TImport::FormatListChange(int index)
{
    if (index < 0 || index >= m_records.size())
        return;
    m_current = m_records.at(index);
    d4go(m_store.data(TableId::ImportF), m_current);
    m_store.LoadImportF();
    refreshPreview();
}

void TImport::BtnBrowseClick()
{
    // The dialog may change the working directory, which holds the tables.
    const QString current = QDir::currentPath();
    const QString name = m_store.prompts().openFile(QStringLiteral("Import from File"),
                                                    m_file->text().trimmed(),
                                                    QStringLiteral("All files (*)"));
    QDir::setCurrent(current);
    if (!name.isEmpty())
        m_file->setText(name);
    refreshPreview();
}

void TImport::BtnAddClick()
{
    const int remembered = m_current;
    // Selection 0 asks the editor for a new format, and setting the type place tells it which kind
    // the format is for.
    m_editor.selection() = 0;
    m_store.importFormat.values[import::kTypeIndex] = int(m_kind);
    // When the editor returns without saving, the previous format stays chosen. The list is
    // rebuilt in either case, since the editor may have changed ImportF.
    if (m_editor.run() == TFmtDef::Saved && m_editor.selection() > 0)
        m_current = m_editor.selection();
    else
        m_current = remembered;
    fillFormatList();
}

void TImport::BtnEditClick()
{
    // With no format of the kind there is nothing to change: Edit then makes a new format of
    // the window's kind, as Add does.
    if (m_current == 0) {
        BtnAddClick();
        return;
    }
    // The editor works on importFormat and the cursor, so both are set to the current format
    // before it runs. The list is refilled afterwards whatever it returns, to show a new name.
    d4go(m_store.data(TableId::ImportF), m_current);
    m_store.LoadImportF();
    m_editor.selection() = m_current;
    m_editor.run();
    fillFormatList();
}

bool TImport::chooseGroup(int *group)
{
    if (!m_store.OpenGROUPS() || !m_store.OpenCUST6())
        return false;
    DATA4 *groups = m_store.data(TableId::GROUPS);
    // The group table is walked by its cGroup tag, and the picker starts on the tag's first group.
    // It starts on record 0 when the table is empty.
    d4tagSelectP(groups, d4tag(groups, "cGroup"));
    m_store.selection.group = d4top(groups) == 0 ? int(d4recNo(groups)) : 0;
    const bool chosen = m_picker.pickOrCreate(masters::PickTable::Groups, true);
    // If the picker returns true but the record cannot be reached, *group keeps the value the
    // caller passed in.
    if (chosen && d4go(groups, m_store.selection.group) == 0) {
        m_store.LoadGROUPS();
        *group = m_store.group.nGroup;
    }
    // Both tables are closed whether or not a group was chosen, so the import starts with only the
    // tables it opens itself.
    m_store.close(TableId::CUST6);
    m_store.close(TableId::GROUPS);
    return chosen;
}

void TImport::BtnImportClick()
{
    core::Prompts &prompts = m_store.prompts();
    const QString path = m_file->text().trimmed();
    // The checks run in order: format, file name, then that the file exists. Each one stops with a
    // message before any group is asked for or any copy is made.
    if (m_current == 0) {
        prompts.information(
            QStringLiteral("Click the Add button to create an import format"));
        return;
    }
    if (path.isEmpty()) {
        prompts.information(
            QStringLiteral("Click Browse button to select the file you want to import"));
        return;
    }
    if (!QFileInfo(path).isFile()) {
        prompts.information(QStringLiteral(
            "Import File NOT Found. Click Browse button to select the file you want to import"));
        return;
    }
    int group = 0;
    if (m_kind == ImportKind::Customers && !chooseGroup(&group))
        return;
    QString error;
    // The copy of the table is taken before anything is written, so a failed copy imports nothing.
    if (!import::TakeSafetyCopy(m_store, m_kind, &error)) {
        prompts.information(error + QStringLiteral("\nNothing was imported."));
        return;
    }
    const import::ImportResult result = import::RunImport(m_store, m_kind, path, group, *this);
    // No stamp is written when the file cannot be read, so the copy just taken is not offered as
    // an undo.
    if (result.fileUnreadable) {
        prompts.information(QStringLiteral("Unable to read ") + path);
        return;
    }
    import::NoteImportDone(m_store, m_kind);
    prompts.information(import::ClosingMessage(m_kind, result));
    refreshUndo();
    refreshPreview();
}

void TImport::BtnUndoClick()
{
    core::Prompts &prompts = m_store.prompts();
    const import::UndoState state = import::UndoStateOf(m_store, m_kind);
    // TableChanged keeps the button enabled, so a click explains why the undo is refused instead
    // of doing nothing.
    if (state == import::UndoState::TableChanged) {
        prompts.information(QStringLiteral("The %1 were changed after the last import, so it can "
                                           "no longer be undone.")
                                .arg(kindNoun(m_kind)));
        return;
    }
    if (state == import::UndoState::None
        || !prompts.confirmOkCancel(QStringLiteral("Undo the last import of %1? The %1 return to "
                                                   "what they were before it.")
                                        .arg(kindNoun(m_kind))))
        return;
    // The undo rebuilds indexes, which runs with no table open.
    m_store.closeAll();
    QString error;
    const bool undone = import::UndoImport(m_store, m_kind, *this, &error);
    // closeAll also closed ImportF, which the format list needs. It is reopened whether or not the
    // undo succeeded.
    m_store.OpenImportF();
    if (!undone)
        prompts.information(error);
    else
        prompts.information(QStringLiteral("The last import of %1 was undone.").arg(kindNoun(m_kind)));
    fillFormatList();
    refreshUndo();
}

void TImport::refreshUndo()
{
    // The button is enabled for both Available and TableChanged; only None disables it.
    m_undo->setEnabled(import::UndoStateOf(m_store, m_kind) != import::UndoState::None);
}

void TImport::refreshPreview()
{
    // The old preview is cleared first, so a missing file or format leaves an empty table and no
    // counts rather than stale ones.
    m_preview->clear();
    m_preview->setRowCount(0);
    m_preview->setColumnCount(0);
    m_counts->clear();
    const QString path = m_file->text().trimmed();
    if (m_current == 0 || path.isEmpty() || !QFileInfo(path).isFile())
        return;
    const import::ImportPreview p = import::PreviewImport(m_store, m_kind, path, kPreviewRows);
    if (p.counts.fileUnreadable) {
        m_counts->setText(QStringLiteral("The file cannot be read."));
        return;
    }
    m_preview->setColumnCount(int(p.headings.size()));
    m_preview->setHorizontalHeaderLabels(p.headings);
    m_preview->setRowCount(int(p.rows.size()));
    for (int r = 0; r < p.rows.size(); ++r)
        for (int c = 0; c < p.rows[r].size(); ++c)
            m_preview->setItem(r, c, new QTableWidgetItem(p.rows[r][c]));
    m_preview->resizeColumnsToContents();
    const QString noun = m_kind == ImportKind::Customers ? QStringLiteral("Customers")
                                                         : QStringLiteral("Products");
    // Each arg fills the lowest remaining marker: added goes to %1, updated to %2, and the noun to
    // both %3s. With 5 and 2 this reads "Import would add 5 Customers and update 2 Customers."
    QString text = QStringLiteral("Import would add %1 %3 and update %2 %3.")
                       .arg(p.counts.added)
                       .arg(p.counts.updated)
                       .arg(noun);
    if (p.counts.refused > 0)
        text += QStringLiteral(" %1 line(s) hold characters that cannot be stored (the first is "
                               "line %2).")
                    .arg(p.counts.refused)
                    .arg(p.counts.firstRefusedLine);
    m_counts->setText(text);
}

void TImport::reject()
{
    // Exit and Escape both come here, so every table is closed whenever the window closes.
    m_store.closeAll();
    QDialog::reject();
}

void TImport::showStatus(const QString &text)
{
    m_status->setText(text);
    // Each new status starts its step's progress bar from 0. Only non-empty texts are kept in
    // m_statusTexts.
    m_progress->setValue(0);
    if (!text.isEmpty())
        m_statusTexts.append(text);
    // RunImport and UndoImport run inside the click handler without returning to the event loop,
    // so repaint() draws at once; an update() would wait until they finish.
    m_status->repaint();
    m_progress->repaint();
}

void TImport::showProgress(int percent)
{
    m_progress->setValue(percent);
    m_progress->repaint();
}
