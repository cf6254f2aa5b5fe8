#pragma once

#include "MoneyText.h"

#include <QLineEdit>

#include <optional>

namespace core {
class Locale;
class Prompts;
}

// The entry for amounts, quantities, percentages and measures: right-aligned, taking digits,
// signs and blanks in its whole positions, the decimal separator and its decimals (the mask of
// MoneyMask()). Pressing the separator key or leaving the box shows the text normalised with
// the display format (MoneyText.h), then the typed digits replace the decimals. While the text
// holds a minus it is red (for boxes that are coloured). A text that is not a number is
// reported with the conversion message when the box is left, on the separator key, and again
// by value(). However the box gets the focus (Tab, a click), its whole text is selected, so
// what is typed replaces it. A key the box cannot take (a letter, the other separator, a digit
// beyond the mask's positions) changes nothing and is refused visibly: a beep and a tip at the
// box naming the key, and the refused() signal.
class MoneyBox final : public QLineEdit
{
    Q_OBJECT
public:
    MoneyBox(const masters::MoneyFormat &format, const core::Locale &locale,
             core::Prompts &prompts, QWidget *parent = nullptr);

    // Rebuilds the mask from the locale's separator (done when an editor opens).
    void buildMask();
    const QString &mask() const { return m_mask; }
    // Measures are not coloured.
    void setColoured(bool on);
    void setValue(double value);
    // The number, or nothing after showing the conversion message.
    std::optional<double> value();
    bool isRed() const;

signals:
    // A key was refused; `key` is its text.
    void refused(const QString &key);
    // The user left the box and its text, a number, has been re-formatted; the editor hands
    // the value on. Not emitted when the text is not a number (the message has been shown).
    void left();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool normalise();
    // Whether typing `key` where the cursor (or the selection) is leaves a text the mask takes.
    bool accepts(const QString &key) const;
    void refuse(const QString &key);
    void updateColour();

    masters::MoneyFormat m_format;
    const core::Locale &m_locale;
    core::Prompts &m_prompts;
    QString m_mask;
    bool m_coloured = true;
    bool m_reporting = false;
    // The focus came with a mouse click: the click's release selects the whole text.
    bool m_selectOnRelease = false;
};
