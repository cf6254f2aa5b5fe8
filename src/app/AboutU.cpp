/*
 * Draws and runs the about box. The constructor lays out a fixed 420 by 260 dialog whose only
 * control is an OK button at the bottom right. setStartup turns it into a splash that hides that
 * button and refuses Escape and the close box. paintEvent draws the picture, the name, and a line
 * of text that includes the version set by setVersionText.
 */
#include "AboutU.h"

#include <QCloseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QVBoxLayout>

TAboutForm::TAboutForm(QWidget *parent) : QDialog(parent), m_ok(new QPushButton(tr("OK"), this))
{
    setObjectName(QStringLiteral("TAboutForm"));
    setWindowTitle(QStringLiteral("About Quillory "));
    setFixedSize(420, 260);
    m_ok->setObjectName(QStringLiteral("BtnOK"));
    auto *layout = new QVBoxLayout(this);
    // The stretch pushes the button to the bottom, leaving the painted area above it free.
    layout->addStretch();
    layout->addWidget(m_ok, 0, Qt::AlignRight);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
}

void TAboutForm::setVersionText(const QString &version)
{
    m_version = version;
    setWindowTitle(QStringLiteral("About Quillory ") + version);
}

void TAboutForm::setStartup(bool startup)
{
    m_startup = startup;
    m_ok->setVisible(!startup);
}

void TAboutForm::reject()
{
    // Escape ends up here, so the splash stays up while m_startup is set.
    if (!m_startup)
        QDialog::reject();
}

void TAboutForm::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the splash open when its close box is pressed.
    if (m_startup)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void TAboutForm::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The picture is loaded from resources on every paint and stretched over the whole box.
    QSvgRenderer picture(QStringLiteral(":/images/about.svg"));
    picture.render(&painter, rect());
    painter.setPen(QColor(40, 52, 70));
    QFont f = font();
    // The name is drawn in bold at 2.4 times the dialog font's point size.
    f.setPointSizeF(f.pointSizeF() * 2.4);
    f.setBold(true);
    painter.setFont(f);
    painter.drawText(QRect(28, 40, width() - 56, 60), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Quillory"));
    QFont small = font();
    painter.setFont(small);
    // The version line is added only when setVersionText has given non-empty text.
    painter.drawText(QRect(30, 100, width() - 60, 60), Qt::AlignLeft | Qt::TextWordWrap,
                     tr("Invoices, customers, products and reports for a small business.") +
                         (m_version.isEmpty() ? QString() : QStringLiteral("\nVersion ") + m_version));
}
