#pragma once

#include <QDialog>

class QDateEdit;
class QLabel;
class QPushButton;

namespace core {
class Prompts;
}

namespace reports {

struct ReportState;

// The date-span dialog: the report period (or a single date) of the report state, and the
// state's cancelled flag, which is true unless the dialog was left by OK. Created once; its
// captions and the second date's visibility persist between showings.
class TDateSpan final : public QDialog
{
    Q_OBJECT
public:
    TDateSpan(ReportState &state, core::Prompts &prompts, QWidget *parent = nullptr);

    // A period: both dates, from and into state.startDate and state.endDate. True for OK.
    bool runPeriod();
    // A single date (state.startDate) under `caption`, and `title` as the window title when it
    // is not empty; the second date is hidden and never compared. Afterwards the second date
    // shows again, the first label reads "Print Beginning" and a changed title "Date Span".
    bool runSingleDate(const QString &caption, const QString &title = {});

    QLabel *Label1;
    QDateEdit *DateTimePicker1;
    QLabel *Label2;
    QDateEdit *DateTimePicker2;
    QPushButton *LMDBOK;
    QPushButton *LMDBCancel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void LMDBOKClick();
    void LMDBCancelClick();
    void takeDates();

    ReportState &m_state;
    core::Prompts &m_prompts;
};

} // namespace reports
