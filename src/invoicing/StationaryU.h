#pragma once

#include "SetupDialog.h"

class MoneyBox;
class QButtonGroup;
class QLineEdit;
class QPushButton;

// "Stationery Setup": the letterhead of the documents (company name and address, placed left,
// centred or right), the logo picture and its size, the top margin, and the closing and
// signature lines. Opening fills the boxes from the settings; "Logo File" chooses a picture
// (BMP, PNG or JPEG); "Save" writes the settings record, keeping the logo only when its file
// exists; "Cancel" changes nothing, a logo chosen meanwhile included.
class TStationary final : public invoicing::SetupDialog
{
    Q_OBJECT
public:
    TStationary(data::DataStore &store, std::function<void(int topic)> showHelp,
                QWidget *parent = nullptr);

    QLineEdit *logoFile() const { return m_logo; }
    QPushButton *logoButton() const { return m_logoButton; }
    MoneyBox *topMargin() const { return m_topMargin; }
    MoneyBox *logoHeight() const { return m_logoHeight; }
    MoneyBox *logoWidth() const { return m_logoWidth; }
    // Company, then the four address lines.
    QLineEdit *letterhead(int line) const { return m_letterhead[line]; }
    QLineEdit *closingLine() const { return m_closing; }
    QLineEdit *signatureLine() const { return m_signature; }
    // "Left", "Center", "Right" as ids 1 to 3.
    QButtonGroup *justification() const { return m_justify; }

    static constexpr int kHelpTopic = 610;
    static inline const QString kPictureFilter = QStringLiteral(
        "Pictures (*.bmp *.BMP *.png *.PNG *.jpg *.JPG *.jpeg *.JPEG);;Bitmap Files (*.BMP *.bmp)");

private:
    void FormShow() override;
    bool BtnSaveClick() override;
    void BtnLogoClick();

    QLineEdit *m_logo;
    QPushButton *m_logoButton;
    MoneyBox *m_topMargin;
    MoneyBox *m_logoHeight;
    MoneyBox *m_logoWidth;
    QLineEdit *m_letterhead[5] = {};
    QLineEdit *m_closing;
    QLineEdit *m_signature;
    QButtonGroup *m_justify;
};
