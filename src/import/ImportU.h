#pragma once

#include "ImportFormat.h"
#include "core/Status.h"

#include <QDialog>
#include <QList>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class TFmtDef;

namespace masters {
class Picker;
}
namespace data {
class DataStore;
}

// The import window ("Import"), modal, for one kind: customers or products. It chooses the
// import format and the file, previews what the import would do, imports, and reports the
// records added and updated. It opens ImportF itself; closing it closes all tables. The last
// import of each kind can be undone from its safety copy (import/ImportUndo.h).
class TImport final : public QDialog, private core::StatusSink
{
    Q_OBJECT
public:
    TImport(data::DataStore &store, masters::Picker &picker, TFmtDef &formatEditor,
            std::function<void(int topic)> showHelp, QWidget *parent = nullptr);

    // Opens the window for `kind` and returns when it closes.
    void run(import::ImportKind kind);

    import::ImportKind kind() const { return m_kind; }
    // The record number of the current format; 0 when there is none.
    int currentFormat() const { return m_current; }
    int helpTopic() const { return m_kind == import::ImportKind::Customers ? 425 : 445; }

    QComboBox *formatList() const { return m_formats; }
    QLineEdit *fileBox() const { return m_file; }
    QPushButton *browseButton() const { return m_browse; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *editButton() const { return m_edit; }
    QPushButton *importButton() const { return m_import; }
    QPushButton *undoButton() const { return m_undo; }
    QPushButton *exitButton() const { return m_exit; }
    QTableWidget *previewTable() const { return m_preview; }
    QLabel *previewCounts() const { return m_counts; }
    QLabel *statusLine() const { return m_status; }
    // Every text the status line showed since the window opened, in order.
    const QStringList &statusTexts() const { return m_statusTexts; }

private:
    void fillFormatList();
    void FormatListChange(int index);
    void BtnBrowseClick();
    void BtnAddClick();
    void BtnEditClick();
    void BtnImportClick();
    void BtnUndoClick();
    void refreshPreview();
    void refreshUndo();
    bool chooseGroup(int *group);
    void reject() override;

    void showStatus(const QString &text) override;
    void showProgress(int percent) override;

    data::DataStore &m_store;
    masters::Picker &m_picker;
    TFmtDef &m_editor;
    std::function<void(int topic)> m_showHelp;
    import::ImportKind m_kind = import::ImportKind::Customers;
    int m_current = 0;
    QList<int> m_records;  // the record number of each entry of the format list
    QComboBox *m_formats;
    QLineEdit *m_file;
    QPushButton *m_browse, *m_add, *m_edit, *m_import, *m_undo, *m_exit, *m_help;
    QTableWidget *m_preview;
    QLabel *m_counts;
    QLabel *m_status;
    QProgressBar *m_progress;
    QStringList m_statusTexts;
};
