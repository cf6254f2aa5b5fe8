/*
 * A date dialog that reads its starting values from the ReportState and writes the chosen dates
 * back there. Each run method calls exec(). When the dialog shows, FormShow loads the pickers from
 * the state and sets the cancelled flag. OK clears the flag only when the span is in order. Cancel
 * writes the dates back too but leaves the flag set, so callers read the outcome from the state
 * and not from exec's return value.
 */
#include "DateSpanU.h"

#include "ReportState.h"
#include "core/Dates.h"
#include "core/Prompts.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <cmath>

namespace reports {

namespace {

// Builds a picker with a popup calendar and the given display format. The dialog owns it through
// `parent`, and the object name lets it be found by name.
QDateEdit *datePicker(QWidget *parent, const QString &name, const QString &format)
{
    auto *picker = new QDateEdit(parent);
    picker->setObjectName(name);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(format);
    return picker;
}

} // namespace

TDateSpan::TDateSpan(ReportState &state, core::Prompts &prompts, QWidget *parent)
    : QDialog(parent), m_state(state), m_prompts(prompts)
{
    setObjectName(QStringLiteral("TDateSpan"));
    setWindowTitle(QStringLiteral("DateSpan"));
    QFont bold = font();
    bold.setBold(true);
    Label1 = new QLabel(QStringLiteral("Print Beginning:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(bold);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label2 = new QLabel(QStringLiteral("Ending:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(bold);
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Four-digit years in the pickers whatever the short format, so no century is guessed.
    QString format = state.locale.shortDateFormat();
    // For example, "dd/MM/yy" becomes "dd/MM/yyyy". The check matters because running the replace
    // on a format that already has "yyyy" would turn it into eight y's.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    DateTimePicker1 = datePicker(this, QStringLiteral("DateTimePicker1"), format);
    DateTimePicker2 = datePicker(this, QStringLiteral("DateTimePicker2"), format);
    LMDBOK = new QPushButton(QStringLiteral("OK"), this);
    LMDBOK->setObjectName(QStringLiteral("LMDBOK"));
    // As the default button, OK is pressed by Enter typed in either picker.
    LMDBOK->setDefault(true);
    LMDBCancel = new QPushButton(QStringLiteral("Cancel"), this);
    LMDBCancel->setObjectName(QStringLiteral("LMDBCancel"));

    auto *grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(DateTimePicker1, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(DateTimePicker2, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(LMDBOK);
    buttons->addWidget(LMDBCancel);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addLayout(buttons);

    connect(LMDBOK, &QPushButton::clicked, this, &TDateSpan::LMDBOKClick);
    connect(LMDBCancel, &QPushButton::clicked, this, &TDateSpan::LMDBCancelClick);
}

// exec() blocks until the dialog closes. The answer comes from the state flag: FormShow sets it on
// every showing and only a valid OK clears it, so closing the window also counts as cancelled.
bool TDateSpan::runPeriod()
{
    exec();
    return !m_state.cancelled;
}

bool TDateSpan::runSingleDate(const QString &caption, const QString &title)
{
    // The second label and picker are hidden only for this one showing. The lines after exec() put
    // them back, because the same dialog object is used again for periods.
    Label2->hide();
    DateTimePicker2->hide();
    Label1->setText(caption);
    if (!title.isEmpty())
        setWindowTitle(title);
    exec();
    Label2->show();
    DateTimePicker2->show();
    Label1->setText(QStringLiteral("Print Beginning"));
    if (!title.isEmpty())
        setWindowTitle(QStringLiteral("Date Span"));
    return !m_state.cancelled;
}

void TDateSpan::showEvent(QShowEvent *event)
{
    // Calling FormShow after the base class means the pickers are reloaded from the state on every
    // showing, not only the first.
    QDialog::showEvent(event);
    FormShow();
}

void TDateSpan::FormShow()
{
    // Day numbers that give no valid date fall back to defaults: today for the start, and the
    // start date for the end.
    const QDate start = core::dateFromDay(m_state.startDate);
    const QDate end = core::dateFromDay(m_state.endDate);
    DateTimePicker1->setDate(start.isValid() ? start : QDate::currentDate());
    DateTimePicker2->setDate(end.isValid() ? end : DateTimePicker1->date());
    // Set on showing so that any way out of the dialog other than an accepted OK leaves the run
    // cancelled.
    m_state.cancelled = true;
    DateTimePicker1->setFocus();
}

void TDateSpan::takeDates()
{
    // Both pickers are written back as day numbers, including the hidden second one when a single
    // date is asked for.
    m_state.startDate = core::dayFromDate(DateTimePicker1->date());
    m_state.endDate = core::dayFromDate(DateTimePicker2->date());
}

void TDateSpan::LMDBOKClick()
{
    // A refused span is not taken: closing the window afterwards leaves the dates as they were.
    if (!DateTimePicker2->isHidden() && DateTimePicker1->date() > DateTimePicker2->date()) {
        m_prompts.information(
            QStringLiteral("Ending Date must be greater than or equal to Starting Date."));
        return;
    }
    takeDates();
    // The flag is cleared before accept() so it is already false when runPeriod or runSingleDate
    // reads it.
    m_state.cancelled = false;
    accept();
}

void TDateSpan::LMDBCancelClick()
{
    // Cancel still stores the dates shown. The next showing therefore offers them again, even
    // though this run reports cancelled.
    takeDates();
    m_state.cancelled = true;
    reject();
}

} // namespace reports
