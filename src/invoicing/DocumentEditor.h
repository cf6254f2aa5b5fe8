#pragma once

#include "invoicing/Arithmetic.h"
#include "masters/RecordEditor.h"

#include <array>
#include <functional>

class ItemGrid;
class MoneyBox;
class QDateEdit;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TItemDef;

namespace invoicing {

// The editor buttons whose work belongs to the subsystems that produce documents, labels and
// card payments.
enum class DocumentAction { Print, EMail, PackingList, Labels, ProcessCard };

} // namespace invoicing

// What the invoice editor (TInvoice) and the estimate editor (TEstimate) share, written once:
// the number, date and department boxes, the item grid with Add Item and Edit Item (the
// line-item dialog TItemDef), the amounts (discount, its amount, subtotal, the two computed
// lines, total) with the rules for leaving their boxes, the remarks, the customer button and
// its "Edit", and the document buttons. The subclass owns the document (the current invoice or
// estimate of the application context), lays the widgets out and adds what only it has.
//
// The document's values live in its record buffer; the boxes show them. A box hands its value
// on when it is left, and every action that redisplays first keeps what was typed into the
// text boxes, so nothing typed is lost by a redisplay.
class DocumentEditor : public masters::RecordEditor
{
    Q_OBJECT
public:
    // The subsystem that does `action` for the current document. Without one, the action's
    // button stays disabled and says why in its tooltip.
    void setAction(invoicing::DocumentAction action, std::function<void()> run);
    bool hasAction(invoicing::DocumentAction action) const;

    QLineEdit *numberBox() const { return m_number; }
    QDateEdit *dateBox() const { return m_date; }
    QLineEdit *departmentBox() const { return m_department; }
    ItemGrid *grid() const { return m_grid; }
    QPushButton *addItemButton() const { return m_addItem; }
    QPushButton *editItemButton() const { return m_editItem; }
    QGroupBox *itemGroup() const { return m_itemGroup; }
    MoneyBox *discountBox() const { return m_discount; }
    MoneyBox *discountAmountBox() const { return m_discountAmount; }
    MoneyBox *subtotalBox() const { return m_subtotal; }
    MoneyBox *line1Box() const { return m_line1; }
    MoneyBox *line2Box() const { return m_line2; }
    MoneyBox *totalBox() const { return m_total; }
    QLabel *line1Caption() const { return m_line1Caption; }
    QLabel *line2Caption() const { return m_line2Caption; }
    QPlainTextEdit *remarksBox() const { return m_remarks; }
    QPushButton *actionButton(invoicing::DocumentAction action) const;

protected:
    // Where the document's values are.
    struct Parts
    {
        invoicing::ItemList *items;
        int *customer;  // CuNo
        double *date;
        QString *department;
        QString *remarks;
        double *discount;
        double *ship;
        double *tax;
    };

    DocumentEditor(masters::EditorContext &context, TItemDef &itemDialog, const QString &title,
                   int helpTopic, QWidget *parent);

    virtual Parts parts() = 0;
    // The number as its number key.
    virtual int documentNumber() const = 0;
    // After the shared boxes are shown: the subclass's own boxes.
    virtual void displayMore() {}
    // The total after computed line 1 or 2 was typed; `exact`: from unrounded values. The
    // invoice shows its amount due beside it.
    virtual void showTotal(double total, bool exact);
    // Copies what was typed into the text boxes and the date into the buffer.
    virtual void keepTypedTexts();

    // Opening: the masks from the locale, the computed-line captions.
    void prepareBoxes();
    // Display: every shared box from the buffer, the grid, the amounts; then displayMore().
    void display();
    invoicing::Amounts amounts();
    // The typed amounts of the editable money boxes into the buffer, before a Save or a
    // document: false (the box's message shown, nothing changed) when one is not a number.
    bool takeAmounts();
    // "Customer must be selected to print", or the boxes into the buffer and the action run.
    void documentButtonClick(invoicing::DocumentAction action);
    // "EMail" follows the document's e-mail address (and whether e-mail exists).
    void enableEMail(const QString &address);

    // The customer buttons: the pick list, starting at the first customer of the ordering
    // preference when the document has none yet; and the customer editor on customer `cuno`
    // ("Customer not selected" when 0). True with the customer in the customer buffer.
    bool pickCustomer(bool noCustomerYet);
    bool editCustomer(int cuno);

    // The buttons of the item group.
    void BAddItmClick();
    void BEditItmClick();
    // Recomputes the computed lines and redisplays, after the item list changed.
    void itemsChanged();
    // After a Save that stored the document (its lists already emptied by the subclass): the
    // grid emptied; then, unless the pick loop has chosen already (`selection` set), the
    // question "Add another ...?". No makes the stored record the selection and closes (true);
    // Yes runs `startNew` and keeps the window open (false).
    bool finishSave(int &selection, long storedRecord, const QString &question,
                    const std::function<void()> &startNew);
    // The Delete button's work: `question` asked; on OK `remove` deletes under a busy cursor
    // and returns the record to select next, `forget` drops the document's parts, the grid is
    // emptied and the window closes as Deleted.
    void deleteDocument(int &selection, const QString &question,
                        const std::function<long()> &remove, const std::function<void()> &forget);

    // A document button in the row above "Save"; or one placed elsewhere by the subclass.
    QPushButton *addActionButton(invoicing::DocumentAction action, const char *objectName,
                                 const QString &caption);
    void registerActionButton(invoicing::DocumentAction action, QPushButton *button);
    // The amounts in a grid of caption, box (and the discount amount beside the percentage);
    // the subclass may add rows.
    QGridLayout *totalsLayout() const { return m_totals; }
    // The amounts' grid at the top of a column, for the subclass's layout.
    QLayout *totalsColumn();
    // A read-only box for an address list of five lines.
    QPlainTextEdit *makeAddressBox(const char *objectName);
    void addTotalsRow(QLabel *caption, QWidget *box);
    MoneyBox *amountBox(const char *objectName, bool readOnly);
    QLabel *caption(const QString &text);

    TItemDef &m_itemDialog;
    QLineEdit *m_number;
    QDateEdit *m_date;
    QLineEdit *m_department;
    ItemGrid *m_grid;
    QGroupBox *m_itemGroup;
    QPushButton *m_addItem, *m_editItem;
    MoneyBox *m_discount, *m_discountAmount, *m_subtotal, *m_line1, *m_line2, *m_total;
    QLabel *m_line1Caption, *m_line2Caption;
    QPlainTextEdit *m_remarks;

private:
    void DiscountExit();
    void Line1Exit();
    void Line2Exit();
    void updateActionButton(invoicing::DocumentAction action);

    QGridLayout *m_totals;
    std::array<std::function<void()>, 5> m_actions;
    std::array<QPushButton *, 5> m_actionButtons{};
    bool m_eMailAddressOk = false;
};

// The busy cursor for as long as it lives.
class BusyCursor
{
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};
