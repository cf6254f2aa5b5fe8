#pragma once

#include "CommandTree.h"
#include "masters/RecordEditor.h"
#include "reports/ReportState.h"

#include <QElapsedTimer>
#include <QFont>
#include <QMainWindow>

#include <functional>
#include <memory>

class QAbstractButton;
class QFrame;
class QToolButton;
class StatusBarSink;
class TAboutForm;
class THelp;
class TDriveDir;
class TEMailF;
class TEMailSetup;
class TStationary;
class TTaxDef;
class LabelWindows;
class MasterWindows;
class ReportCommands;
class DocumentWindows;
class TChargeit;
struct ChargeContext;
class TFmtDef;
class TImport;

namespace core {
class Prompts;
}
namespace data {
class DataStore;
}
namespace invoicing {
struct Documents;
}
namespace reports {
class QtPrinterSource;
struct ReportState;
}

// The main window: the menu bar, six section buttons over a background picture, one command
// panel per section (one visible at a time) and the status bar. It runs start-up when first
// shown and shutdown when it closes. The commands behind the menus live in MainCommands.cpp.
class TMain final : public QMainWindow
{
    Q_OBJECT
public:
    // `exitProgram` ends the program at once (after a fatal message); tests pass one that
    // records the call.
    TMain(data::DataStore &store, core::Prompts &prompts, std::function<void()> exitProgram,
          QWidget *parent = nullptr);
    ~TMain() override;

    // The start-up sequence; false when the program was ended on the way (tests only see that).
    bool startUp();
    // The splash stays up at least this long.
    static constexpr int kSplashMilliseconds = 1728;
    // The main window's help topic (F1).
    static constexpr int kHelpTopic = 10;

    StatusBarSink &status() { return *m_status; }
    CommandTree &commands() { return m_commands; }
    TAboutForm &about() { return *m_about; }
    TDriveDir &driveDir() { return *m_driveDir; }
    THelp &help() { return *m_help; }
    MasterWindows &masters() { return *m_masters; }
    TFmtDef &formatEditor() { return *m_fmtDef; }
    TImport &importWindow() { return *m_import; }
    // The e-mail dialog every message leaves through, and the mail setup.
    TEMailF &email() { return *m_email; }
    TEMailSetup &emailSetup() { return *m_emailSetup; }
    TTaxDef &taxSetup() { return *m_taxDef; }
    TStationary &stationerySetup() { return *m_stationery; }
    const QFont &reportFont() const { return m_reportFont; }
    QString versionText() const { return m_version; }
    int currentSection() const { return m_section; }
    void showSection(int index);
    QFrame *panel(int index) const { return m_panels.value(index); }
    QToolButton *sectionButton(int index) const { return m_sectionButtons.value(index); }
    bool isStartingUp() const { return m_startingUp; }

    // The report state that start-up fills (report font, current printer) and that
    // "Printer Setup" changes; not owned. Without one, Printer Setup changes nothing lasting.
    void setReportState(reports::ReportState *report);
    reports::QtPrinterSource &printer() { return *m_printer; }
    // The report windows and commands, made on first use over the report state.
    ReportCommands &reports();
    // The label commands, made on first use over the report windows.
    LabelWindows &labels();

    // The current invoice and estimate of the application context, not owned: makes the
    // invoice and estimate windows over them, which the invoice and estimate commands run.
    // Without them those commands stay unavailable.
    void setDocuments(invoicing::Documents &documents);
    DocumentWindows *documents() { return m_documents.get(); }

    // Enables the commands that exist; the others say they are not available yet.
    void updateMenuActionState();

signals:
    // Start-up has finished: the splash is gone and the first section shows.
    void startedUp();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildCentralArea();
    void layoutPanels();
    void connectCommands();
    // The batches of customer documents and statements (MainCommands.cpp).
    void connectDocumentCommands();
    // The label commands (MainCommands.cpp).
    void connectLabelCommands();
    void setUpReportFont();
    void checkPreferenceItems();
    // Start-up steps of their own: reading the settings record (false when the program was
    // ended), and keeping the user's input away from the windows until start-up is done.
    bool readSettings();
    void holdInput(bool held);

    // Commands (MainCommands.cpp)
    void ReportFontClick();
    void PrinterSetupClick();
    void CustomerSortClick(bool byName);
    void InventoryMethodClick(bool fifo);
    void CreditCardProcessingClick();
    void BackupClick();
    void RestoreClick();
    void ReIndexClick();
    void PackDataClick();
    void EraseAllDataClick();
    void UpgradeDataClick();
    void AboutClick();
    void HelpContentsClick();

    data::DataStore &m_store;
    core::Prompts &m_prompts;
    std::function<void()> m_exitProgram;
    CommandTree m_commands;
    StatusBarSink *m_status;
    TAboutForm *m_about;
    TDriveDir *m_driveDir;
    THelp *m_help;
    std::unique_ptr<MasterWindows> m_masters;
    masters::EditorContext m_importContext;
    TFmtDef *m_fmtDef;
    TImport *m_import;
    TEMailF *m_email;
    TEMailSetup *m_emailSetup;
    TTaxDef *m_taxDef;
    TStationary *m_stationery;
    QWidget *m_buttonBar = nullptr;
    QList<QToolButton *> m_sectionButtons;
    QList<QFrame *> m_panels;
    int m_section = -1;
    bool m_startingUp = false;
    bool m_started = false;
    bool m_hasPrinter = false;
    QString m_version;
    QFont m_reportFont;
    reports::ReportState *m_report = nullptr;
    // The report state of a window made without one (tests).
    reports::ReportState m_ownReport;
    std::unique_ptr<ReportCommands> m_reports;
    std::unique_ptr<LabelWindows> m_labels;
    // The current printer: the system default until Printer Setup chooses another.
    std::unique_ptr<reports::QtPrinterSource> m_printer;
    std::unique_ptr<DocumentWindows> m_documents;
    // The card dialog behind the invoice editor's "Process Credit Card".
    TChargeit *m_chargeit = nullptr;
    std::unique_ptr<ChargeContext> m_charge;
};
