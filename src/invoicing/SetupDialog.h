#pragma once

#include <QDialog>

#include <functional>
#include <initializer_list>
#include <utility>

class QBoxLayout;
class QPushButton;

namespace data {
class DataStore;
}

namespace invoicing {

// What the setup screens of invoices and stationery share: "Save", "Cancel" and "Help" in a
// row at the bottom, Enter pressing a focused button, and the check that every text can be
// stored. Subclasses fill their boxes in FormShow() and store them in BtnSaveClick().
class SetupDialog : public QDialog
{
    Q_OBJECT
public:
    SetupDialog(data::DataStore &store, const QString &title, int helpTopic,
                std::function<void(int topic)> showHelp, QWidget *parent);

    // Fills the boxes and runs the window modally; true when it was saved.
    bool run();

    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *helpButton() const { return m_help; }

protected:
    virtual void FormShow() = 0;
    // Stores the boxes into the settings and writes the record; false keeps the window open.
    virtual bool BtnSaveClick() = 0;
    void keyPressEvent(QKeyEvent *event) override;
    // Puts the button row under `content`, which holds the boxes.
    void finishLayout(QBoxLayout *content);
    // False, after saying which character of which box cannot be stored, when one cannot.
    bool textsStorable(std::initializer_list<std::pair<QString, QString>> captionAndText);

    data::DataStore &m_store;

private:
    QPushButton *m_save;
    QPushButton *m_cancel;
    QPushButton *m_help;
};

} // namespace invoicing
