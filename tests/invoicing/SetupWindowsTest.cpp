// "Invoice & Tax Setup" and "Stationery Setup" over a real data directory: what opening shows,
// what Save writes to the settings record (read back from the table), what Cancel and a box
// that is not a number leave, and the logo file's rules.

#include "core/Prompts.h"
#include "core/Status.h"
#include "data/DataStore.h"
#include "data/Maintenance.h"
#include "invoicing/Arithmetic.h"
#include "invoicing/DefTaxU.h"
#include "invoicing/StationaryU.h"
#include "masters/MoneyBox.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <filesystem>

namespace stdfs = std::filesystem;

class SetupWindowsTest : public QObject
{
    Q_OBJECT

    struct Program
    {
        QTemporaryDir dir;
        core::ScriptedPrompts prompts;
        int exits = 0;
        std::unique_ptr<data::DataStore> store;
        QList<int> helpTopics;

        Program()
        {
            for (auto &e : stdfs::directory_iterator(QUILLORY_SUPPLIED_DATA))
                stdfs::copy_file(e.path(),
                                 stdfs::path(dir.path().toStdString()) / e.path().filename());
            store = std::make_unique<data::DataStore>(dir.path(), prompts, [this] { ++exits; });
            store->locale = core::Locale::pinned(QStringLiteral("M/d/yy"), u'.');
            store->startEngine();
            reload();
        }
        // The settings as the table holds them.
        data::Settings reload()
        {
            store->OpenQLR3A();
            d4top(store->data(data::TableId::QLR3A));
            store->LoadQLR3A();
            store->closeAll();
            return store->settings;
        }
        auto help()
        {
            return [this](int topic) { helpTopics << topic; };
        }
    };

    // Runs the window's run() and, once it shows, `act` on it.
    template <class Window> static bool runWith(Window &w, std::function<void(Window &)> act)
    {
        QTimer::singleShot(0, &w, [&w, act] {
            // Boxes are left, and show what leaving does, only in the active window.
            w.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&w));
            act(w);
            if (w.isVisible()) w.reject();
        });
        return w.run();
    }
    static void type(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    static QAbstractButton *choice(QButtonGroup *group, int id) { return group->button(id); }

private slots:
    void taxSetupShowsTheSettingsAndSavesTheRecord()
    {
        Program p;
        p.store->settings.ShipLine = QStringLiteral("Freight             ");
        p.store->settings.TaxRate1 = 0;
        p.store->settings.TaxRate2 = 6;
        p.store->settings.ShipTax = 2;
        p.store->settings.TaxRound = 2;
        TTaxDef window(*p.store, p.help());
        QCOMPARE(window.windowTitle(), QStringLiteral("Invoice & Tax Setup"));
        QVERIFY(!runWith<TTaxDef>(window, [](TTaxDef &w) {
            QVERIFY(choice(w.chargedOnLine1(), 2)->isChecked());
            w.cancelButton()->click();
        }));
        // Reopened on a value outside 1 to 3, the choice marked before is cleared.
        p.store->settings.ShipTax = 7;
        p.store->writeSettings();
        const bool saved = runWith<TTaxDef>(window, [&](TTaxDef &w) {
            QCOMPARE(w.label(1)->text(), QStringLiteral("Freight"));
            QCOMPARE(w.rate(2)->text(), QStringLiteral(" 6.00"));
            // No choice is marked for a value of 7.
            QCOMPARE(w.chargedOnLine1()->checkedId(), -1);
            QVERIFY(choice(w.rounding(), 2)->isChecked());
            QCOMPARE(w.invoiceTitle()->maxLength(), 40);
            w.helpButton()->click();
            type(w.rate(2), QStringLiteral("7.5"));
            w.label(1)->setFocus();  // leaving the box shows the rate with two decimals
            QCOMPARE(w.rate(2)->text(), QStringLiteral(" 7.50"));
            type(w.invoiceTitle(), QStringLiteral("  Tax Invoice "));
            w.saveButton()->click();
        });
        QVERIFY(saved);
        QCOMPARE(p.helpTopics, QList<int>({630}));
        const data::Settings s = p.reload();
        QCOMPARE(s.TaxRate2, 7.5);
        // Nothing marked saves 0.
        QCOMPARE(s.ShipTax, 0);
        QCOMPARE(s.TaxRound, 2);
        QCOMPARE(s.InvTitle.trimmed(), QStringLiteral("Tax Invoice"));
        // The next invoice computes with 7.5 %: 10.00 flagged for line 2 gives 0.75.
        invoicing::ItemRow row;
        row[invoicing::kQuantity] = QStringLiteral("     1.00");
        row[invoicing::kUnitPrice] = QStringLiteral("   10.00");
        row[invoicing::kLine1Flag] = QStringLiteral("f");
        row[invoicing::kLine2Flag] = QStringLiteral("t");
        double ship = 0, tax = 0;
        invoicing::ComputeComputedLines({row}, 0, invoicing::RatesOf(s), true, ship, tax,
                                        p.store->locale);
        QCOMPARE(tax, 0.75);
    }

    void taxSetupCancelAndARateThatIsNoNumberStoreNothing()
    {
        Program p;
        const QByteArray before = [&] {
            QFile f(p.dir.filePath(QStringLiteral("QLR3A.dbf")));
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        TTaxDef window(*p.store, p.help());
        QVERIFY(!runWith<TTaxDef>(window, [](TTaxDef &w) {
            type(w.invoiceTitle(), QStringLiteral("Changed"));
            w.cancelButton()->click();
        }));
        QVERIFY(!runWith<TTaxDef>(window, [&](TTaxDef &w) {
            w.rate(1)->setText(QStringLiteral("  -"));
            type(w.invoiceTitle(), QStringLiteral("Changed"));
            w.saveButton()->click();
            // Save stops at the rate.
            QVERIFY(w.isVisible());
        }));
        QVERIFY(p.prompts.shown().join(u'|').contains(QStringLiteral("is not a valid")));
        QFile f(p.dir.filePath(QStringLiteral("QLR3A.dbf")));
        f.open(QIODevice::ReadOnly);
        QVERIFY(f.readAll() == before);
        QCOMPARE(p.store->settings.InvTitle.trimmed(), QStringLiteral("Invoice"));
    }

    void stationeryLogoRules()
    {
        Program p;
        // Pictures elsewhere are kept by their whole path; one in the data directory by its name.
        QTemporaryDir elsewhere;
        const QString oldLogo = elsewhere.filePath(QStringLiteral("old.png"));
        const QString gone = elsewhere.filePath(QStringLiteral("gone.png"));
        const QString newLogo = p.dir.filePath(QStringLiteral("new.png"));
        for (const QString &f : {oldLogo, newLogo, gone}) {
            QFile file(f);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("picture");
        }
        p.store->settings.LogoFile = oldLogo;
        p.store->settings.LHJustify = 2;
        p.store->writeSettings();
        TStationary window(*p.store, p.help());
        QCOMPARE(window.windowTitle(), QStringLiteral("Stationery Setup"));

        // A logo chosen and then Cancel: the old one stays.
        p.prompts.answerText(newLogo);
        QVERIFY(!runWith<TStationary>(window, [&](TStationary &w) {
            QVERIFY(choice(w.justification(), 2)->isChecked());
            w.logoButton()->click();
            QCOMPARE(w.logoFile()->text(), QStringLiteral("new.png"));
            w.cancelButton()->click();
        }));
        QCOMPARE(p.reload().LogoFile.trimmed(), oldLogo);

        // The chooser cancelled keeps the logo while its file exists, and empties the box
        // once it does not; a logo file gone by Save is not kept.
        QVERIFY(runWith<TStationary>(window, [&](TStationary &w) {
            w.logoButton()->click();  // no answer scripted: cancelled
            QCOMPARE(w.logoFile()->text(), oldLogo);
            QFile::remove(oldLogo);
            w.logoButton()->click();
            QCOMPARE(w.logoFile()->text(), QString());
            w.logoFile()->setText(gone);
            QFile::remove(gone);
            choice(w.justification(), 3)->click();
            w.helpButton()->click();
            w.saveButton()->click();
        }));
        const data::Settings s = p.reload();
        QCOMPARE(s.LogoFile.trimmed(), QString());
        QCOMPARE(s.LHJustify, 3);
        QCOMPARE(p.helpTopics, QList<int>({610}));

        // Chosen again and saved.
        p.prompts.answerText(newLogo);
        QVERIFY(runWith<TStationary>(window, [&](TStationary &w) {
            w.logoButton()->click();
            QCOMPARE(w.logoFile()->text(), QStringLiteral("new.png"));
            w.saveButton()->click();
        }));
        QCOMPARE(p.reload().LogoFile.trimmed(), QStringLiteral("new.png"));
    }

    void stationeryMeasuresAndLetterhead()
    {
        Program p;
        TStationary window(*p.store, p.help());
        QVERIFY(runWith<TStationary>(window, [&](TStationary &w) {
            type(w.topMargin(), QStringLiteral("0.75"));
            type(w.logoHeight(), QStringLiteral("1.5"));
            type(w.letterhead(0), QStringLiteral("  Harbor Light  "));
            type(w.letterhead(4), QStringLiteral("Portsmouth"));
            QCOMPARE(w.letterhead(4)->maxLength(), 25);
            QCOMPARE(w.letterhead(1)->maxLength(), 35);
            w.saveButton()->click();
        }));
        const data::Settings s = p.reload();
        QCOMPARE(s.TopMargin, 0.75);
        QCOMPARE(s.LogoHeight, 1.5);
        QCOMPARE(s.Company.trimmed(), QStringLiteral("Harbor Light"));
        QCOMPARE(s.Addr4.trimmed(), QStringLiteral("Portsmouth"));
    }
};

QTEST_MAIN(SetupWindowsTest)
#include "SetupWindowsTest.moc"
