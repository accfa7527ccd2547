/*
 * Drives the company-data dialog TF_Firmen against a test client database. It checks that what is
 * typed or clicked on its pages reaches the Firmen table, and that cost sums, bank lists and
 * number-mask previews follow field changes. It also checks print-form choice, logo handling,
 * printing and closing. The fixture gives the current user every right on function 34, opens the
 * company, bank and payment-type tables, moves to the first company record and builds the form
 * over them before FormShow. Hooks on the form stand in for the print-form chooser, the logo file
 * chooser and the printer, and the fixture's presenter records every message and answers questions
 * from a list. Results are read back through a second table handle, so only posted values count as
 * stored.
 */
#include "core/data/clientdbfixture.h"
#include "core/data/worktables/printforms.h"
#include "core/datagui/f_firmen.h"
#include "core/rights/rights.h"
#include "platform/errors.h"
#include "platform/table/table.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/fieldform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

class FirmenFormTest : public datatest::ClientDbFixture {
protected:
    void SetUp() override {
        ClientDbFixture::SetUp();
        // A user with every right of the company data.
        m_savedUser = CurrentUser;
        CurrentUser = TUserRec();
        CurrentUser.rights.set(34, rbAllRights);
        firmen = open(QStringLiteral("Firmen.DB"));
        banken = open(QStringLiteral("Banken.DB"));
        zahlarten = open(QStringLiteral("Zahlart.DB"));
        firmen->first();
        // Every test works on the first company record, so an empty table stops the fixture here
        // instead of failing later inside each test.
        ASSERT_FALSE(firmen->eof());
        form = std::make_unique<TF_Firmen>(*firmen, *banken, *zahlarten);
        // FormShow is called directly, without showing the window; the view-right test repeats
        // this order on a new form after installing its hooks.
        form->FormShow();
    }
    void TearDown() override {
        // The form goes first because it was built on references to the fixture's tables.
        form.reset();
        CurrentUser = m_savedUser;
        ClientDbFixture::TearDown();
    }

    // Opens a separate handle on Firmen.DB and reads the first record, so a value shows here only
    // once it has been posted; an open edit on the fixture's table stays invisible, which the
    // print-form test relies on.
    QVariant stored(const QString& field) {
        auto t = open(QStringLiteral("Firmen.DB"));
        t->first();
        return t->value(field);
    }

    // Returns the form's line editor for a field name, or null when that field has no QLineEdit on
    // the pages.
    QLineEdit* line(const char* field) {
        return form->fields().editorAs<QLineEdit>(QString::fromLatin1(field));
    }

    // Mimics a user typing into a field and leaving it: setText resets the QLineEdit modified
    // flag, so the flag is set again before editingFinished is emitted.
    void type(const char* field, const QString& text) {
        QLineEdit* e = line(field);
        ASSERT_NE(e, nullptr) << field;
        e->setText(text);
        e->setModified(true);
        Q_EMIT e->editingFinished();
    }

    std::unique_ptr<table::Table> firmen, banken, zahlarten;
    std::unique_ptr<TF_Firmen> form;

private:
    TUserRec m_savedUser;
};

TEST_F(FirmenFormTest, EveryFieldOfThePagesIsEditedAndStored) {
    QList<std::pair<QString, QVariant>> expected;
    // n counts every field that has an editor, including those skipped below, and numbers the
    // typed values so each field gets a different one.
    int n = 0;
    for (const auto& def : firmen->definition().fields) {
        QWidget* editor = form->fields().editor(def.name);
        if (!editor)
            continue;
        ++n;
        // A check box is clicked once, so the stored value must be the opposite of what the record
        // showed.
        if (auto* box = qobject_cast<QCheckBox*>(editor)) {
            const bool want = !box->isChecked();
            box->click();
            expected.append({def.name, want});
        } else if (auto* e = qobject_cast<QLineEdit*>(editor); e && !e->isReadOnly()) {
            QString text;
            QVariant want;
            switch (def.type) {
            case table::FieldType::String:
                // Strings are cut to the field size; with n = 12 and size 2, X12 becomes X1, which
                // is also what must come back.
                text = QStringLiteral("X%1").arg(n).left(def.size);
                want = text;
                break;
            case table::FieldType::Currency:
            case table::FieldType::Float:
                // Numbers are typed with a decimal comma, so n = 7 is typed as 7,5 and must be
                // stored as 7.5.
                text = QStringLiteral("%1,5").arg(n);
                want = n + 0.5;
                break;
            default:
                // All other field types get n typed as a plain number.
                text = QString::number(n);
                want = n;
            }
            e->setText(text);
            e->setModified(true);
            Q_EMIT e->editingFinished();
            expected.append({def.name, want});
        }
    }
    // More than 60 edited fields shows the loop really reached the pages, rather than passing
    // because few editors were found.
    EXPECT_GT(expected.size(), 60);
    // One post at the end writes the record; each value is then compared through a fresh read.
    form->post();
    for (const auto& [field, want] : expected) {
        SCOPED_TRACE(field.toStdString());
        const QVariant got = stored(field);
        // The comparison follows the type of the expected value: doubles within floating
        // tolerance, booleans as booleans, everything else as text, so a stored integer still
        // equals its typed string.
        if (want.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(got.toDouble(), want.toDouble());
        else if (want.typeId() == QMetaType::Bool)
            EXPECT_EQ(got.toBool(), want.toBool());
        else
            EXPECT_EQ(got.toString(), want.toString());
    }
}

TEST_F(FirmenFormTest, LeavingACostFieldPostsTheSumsAndTheSumsAreReadOnly) {
    // Leaving a cost field posts at once, so with only the rent of 12000 typed the overhead sum is
    // already stored as 12000 without a post call.
    type("F_Miete", QStringLiteral("12000"));
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("F_Gemeinkosten")).toDouble(), 12000);
    // The expected total of 13020 below is 12000 + 1000 + 20.
    type("F_JahresLohn", QStringLiteral("1000"));
    type("F_ZVK", QStringLiteral("20"));
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("F_GesamtKosten")).toDouble(), 13020);
    // The four sums are computed only, so their editors are read-only and cannot even take focus.
    for (const char* sum : {"F_Lohnkosten", "F_LNebenkosten", "F_Gemeinkosten", "F_GesamtKosten"}) {
        EXPECT_TRUE(line(sum)->isReadOnly()) << sum;
        EXPECT_EQ(line(sum)->focusPolicy(), Qt::NoFocus) << sum;
    }
    // The shown text may carry thousands dots, so they are removed and the first five characters
    // compared; 12.000,00 and 12000 both give 12000.
    EXPECT_EQ(line("F_Gemeinkosten")->text().remove(QLatin1Char('.')).left(5),
              QStringLiteral("12000"));
}

TEST_F(FirmenFormTest, PrintFormChoiceStoresOnlyANewChoiceWithoutPosting) {
    // A user form of type 10000 is added and made the record's current print form, so the chooser
    // can be seen to receive both.
    addRow(QStringLiteral("QrFrmDef.DB"),
           {{QStringLiteral("QF_ID"), 10042},
            {QStringLiteral("Q_FormType"), 10000},
            {QStringLiteral("Q_Protect"), false},
            {QStringLiteral("Q_Comment"), QStringLiteral("Mein Formular")}});
    firmen->edit();
    (*firmen)[QStringLiteral("F_PrintFormNo")] = 10042;
    firmen->post();
    // The chooser hook stands in for the dialog: it notes the type and current id it is given and
    // returns whatever answer holds at that moment.
    int answer = 0;
    QList<std::pair<int, int>> asked;
    form->setPrintFormChooser([&](int type, int current) {
        asked.append({type, current});
        return answer;
    });
    // Neither a cancel (0) nor picking the form already stored may open an edit on the table.
    for (int a : {0, 10042}) { // cancelled, and the form already stored
        answer = a;
        form->btnSelectFormClick();
        EXPECT_EQ(firmen->state(), table::TableState::Browse);
    }
    // Both calls passed the invoice form type 10000 and the stored choice 10042.
    EXPECT_EQ(asked, (QList<std::pair<int, int>>{{10000, 10042}, {10000, 10042}}));
    // A new id puts the table into edit with the value set, but nothing is posted: the stored
    // record keeps 10042 while the label already shows the new form's comment.
    answer = 10001;
    form->btnSelectFormClick();
    EXPECT_EQ(firmen->state(), table::TableState::Edit);
    EXPECT_EQ(firmen->value(QStringLiteral("F_PrintFormNo")).toInt(), 10001);
    EXPECT_EQ(stored(QStringLiteral("F_PrintFormNo")).toInt(), 10042);
    EXPECT_EQ(form->printFormName()->text(), GetPrintFormComment(10001));
}

TEST_F(FirmenFormTest, LogoIsLoadedShownDescribedAndDeleted) {
    // A real 64 by 32 BMP and a file that only begins with the GIF header are written to the
    // fixture's directory.
    const QString file = path(QStringLiteral("logo.bmp"));
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    ASSERT_TRUE(image.save(file, "BMP"));
    const QString noPicture = path(QStringLiteral("kaputt.gif"));
    {
        QFile f(noPicture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("GIF89a nichts");
    }
    QString chosen;
    // The file chooser hook returns whatever chosen holds at each load.
    form->setLogoFileChooser([&] { return chosen; });

    // With no logo stored, Info reports that no picture is loaded; this is the first of the three
    // info texts checked at the end.
    form->Info1Click();
    form->Load1Click(); // cancelled: nothing changes
    EXPECT_TRUE(stored(QStringLiteral("F_Logo")).isNull());
    chosen = file;
    form->Load1Click();
    // The file's bytes are stored as they are, so the stored value begins with the BM header of a
    // BMP, and the label shows a pixmap.
    EXPECT_EQ(stored(QStringLiteral("F_Logo")).toByteArray().left(2), QByteArray("BM"));
    EXPECT_FALSE(form->logo()->pixmap().isNull());
    // Info now reports the picture's width and height, 64 and 32.
    form->Info1Click();

    // A file that cannot be shown is stored as it is; the picture stays empty.
    chosen = noPicture;
    form->Load1Click();
    EXPECT_EQ(stored(QStringLiteral("F_Logo")).toByteArray(), QByteArray("GIF89a nichts"));
    EXPECT_TRUE(form->logo()->pixmap().isNull());

    // The presenter answers the two delete questions in turn, no and then yes, so only the second
    // Clear1Click removes the logo.
    presenter.answers = {false, true};
    form->Clear1Click(); // "Nein"
    EXPECT_FALSE(stored(QStringLiteral("F_Logo")).isNull());
    form->Clear1Click(); // "Ja"
    EXPECT_TRUE(stored(QStringLiteral("F_Logo")).isNull());
    form->Info1Click();
    // Info after deleting reports no picture again, so the three texts are: no picture, the size,
    // no picture.
    EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Info),
              (QStringList{QStringLiteral("Kein Bild geladen!"),
                           QStringLiteral("Breite : 64\rHöhe  : 32"),
                           QStringLiteral("Kein Bild geladen!")}));
    // The same question is asked both times, whatever the answer was.
    EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Question),
              (QStringList(2, QStringLiteral("Soll die Grafik wirklich gelöscht werden?"))));
}

TEST_F(FirmenFormTest, ChoosingABankByEitherListFillsTheOther) {
    firmen->edit();
    (*firmen)[QStringLiteral("F_Blz")] = QStringLiteral("10090000");
    // Setting a bank code and calling the code handler fills in that bank's name from the
    // fixture's bank table.
    form->bankBlzChosen();
    EXPECT_EQ(firmen->value(QStringLiteral("F_BankName")).toString(),
              QStringLiteral("Berliner Volksbank"));
    (*firmen)[QStringLiteral("F_BankName")] = QStringLiteral("Postbank Berlin");
    // The reverse direction: a name fills in its code.
    form->bankNameChosen();
    EXPECT_EQ(firmen->value(QStringLiteral("F_Blz")).toString(), QStringLiteral("10010010"));
}

// A bank chosen in either list shows in the other one at once, before the
// record is stored, and is stored with it: name and code name one bank.
TEST_F(FirmenFormTest, TheOtherBankListShowsTheChosenBankAtOnce) {
    // Both bank fields are combo boxes on the pages.
    auto* name = form->fields().editorAs<QComboBox>(QStringLiteral("F_BankName"));
    auto* blz = form->fields().editorAs<QComboBox>(QStringLiteral("F_Blz"));
    ASSERT_TRUE(name && blz);
    const struct {
        QComboBox* list;
        const char* chosen;
        const char* name;
        const char* blz;
    } cases[] = {
        {name, "Commerzbank Berlin", "Commerzbank Berlin", "10040000"},
        {blz, "10090000", "Berliner Volksbank", "10090000"},
        {name, "Deutsche Kreditbank (DKB)", "Deutsche Kreditbank (DKB)", "12030000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        // Each case picks an entry by its text in one list; the other list must follow before
        // post, and after post both values must be stored.
        const int row = c.list->findText(QString::fromUtf8(c.chosen));
        ASSERT_GE(row, 0);
        c.list->setCurrentIndex(row);
        // setCurrentIndex does not emit activated, the signal of a user's choice, so it is emitted
        // by hand.
        Q_EMIT c.list->activated(row);
        EXPECT_EQ(name->currentText(), QString::fromUtf8(c.name));
        EXPECT_EQ(blz->currentText(), QString::fromUtf8(c.blz));
        form->post();
        EXPECT_EQ(stored(QStringLiteral("F_BankName")).toString(), QString::fromUtf8(c.name));
        EXPECT_EQ(stored(QStringLiteral("F_Blz")).toString(), QString::fromUtf8(c.blz));
    }
}

TEST_F(FirmenFormTest, EachCounterSitsBesideTheMaskOfItsDocumentKind) {
    // The masks of a new client begin with their kind's letters.
    const struct {
        const char* caption;
        const char* mask;
    } cases[] = {{"Nächste &Lieferscheinnummer", "LS"}, {"Nächste &Angebotsnummer", "AN"},
                 {"Nächste A&uftragsnummer", "AU"},     {"Nächste &Rechnungsnummer", "AR"},
                 {"Nächste Gut&schriftnummer", "GS"},   {"Nächste Eingangsrechnung", "ER"},
                 {"Nächste Bestellung", "BS"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        QString counter;
        // The counter field is found through its caption: the field whose page label carries the
        // case's text, shortcut ampersand included.
        for (const auto& def : firmen->definition().fields)
            if (QLabel* l = form->fields().label(def.name);
                l && l->text() == QString::fromUtf8(c.caption))
                counter = def.name;
        // The mask belonging to a counter is the field with the same suffix and FormatNr in place
        // of NextNr, e.g. F_NextNrRg pairs with F_FormatNrRg.
        ASSERT_TRUE(counter.startsWith(QStringLiteral("F_NextNr")));
        const QString mask =
            QString(counter).replace(QStringLiteral("NextNr"), QStringLiteral("FormatNr"));
        // The fixture's masks for a new client must start with the kind's letters, e.g. AR beside
        // the invoice counter, so each counter sits beside the right mask.
        EXPECT_TRUE(
            line(mask.toLatin1().constData())->text().startsWith(QString::fromLatin1(c.mask)));
    }
}

// Beside each mask the number it gives next: from the stored record, and
// again as the user types a mask or a counter, before anything is posted.
TEST_F(FirmenFormTest, EachMaskShowsTheNumberItGivesNextAndNamesItsPlaceholders) {
    // The current year's last two digits, zero-padded to two places, are what jj becomes in the
    // credit preview.
    const QString year = QString::number(QDate::currentDate().year() % 100).rightJustified(2, u'0');
    firmen->edit();
    (*firmen)[QStringLiteral("F_NextNrRg")] = 1;
    (*firmen)[QStringLiteral("F_FormatNrRg")] = QStringLiteral("RE2026-0000");
    (*firmen)[QStringLiteral("F_NextNr06")] = 17;
    (*firmen)[QStringLiteral("F_FormatNr06")] = QStringLiteral("GS-jj-####");
    firmen->post();
    // The posts went through the table and not through the form, so the data source is told the
    // record changed and the previews reread it.
    form->source().notifyRecordChanged();
    QLabel* invoice = form->numberPreview(QStringLiteral("F_FormatNrRg"));
    QLabel* credit = form->numberPreview(QStringLiteral("F_FormatNr06"));
    ASSERT_NE(invoice, nullptr);
    ASSERT_NE(credit, nullptr);
    // The credit mask GS-jj-#### with counter 17 gives GS-, the year, a dash and 17 right-aligned
    // in four places.
    EXPECT_EQ(invoice->text(), QStringLiteral("Nächste Nummer: RE2126-"));
    EXPECT_EQ(credit->text(),
              QStringLiteral("Nächste Nummer: GS-") + year + QStringLiteral("-  17"));

    // A typed mask updates the preview at once, without editingFinished: AR0000 with counter 1
    // shows AR0001, the zeros padding the counter.
    line("F_FormatNrRg")->setText(QStringLiteral("AR0000"));
    EXPECT_EQ(invoice->text(), QStringLiteral("Nächste Nummer: AR0001"));
    // Changing the counter text updates the preview too: 2126 fills the four zeros to AR2126.
    line("F_NextNrRg")->setText(QStringLiteral("2126"));
    EXPECT_EQ(invoice->text(), QStringLiteral("Nächste Nummer: AR2126"));
    EXPECT_EQ(stored(QStringLiteral("F_FormatNrRg")).toString(), QStringLiteral("RE2026-0000"))
        << "the preview changes nothing";

    // Every mask field and its preview name the placeholders.
    for (const char* mask : {"F_FormatNr02", "F_FormatNr03", "F_FormatNr04", "F_FormatNr05",
                             "F_FormatNr06", "F_FormatNr07", "F_FormatNrRg"}) {
        SCOPED_TRACE(mask);
        ASSERT_NE(form->numberPreview(QString::fromLatin1(mask)), nullptr);
        // Each mask's tool tip lists every placeholder, and the preview label carries the same
        // tool tip.
        const QString tip = line(mask)->toolTip();
        for (const char* placeholder : {"jj", "jjjj", "mm", "0000", "####", "*"})
            EXPECT_TRUE(tip.contains(QString::fromLatin1(placeholder))) << placeholder;
        EXPECT_EQ(form->numberPreview(QString::fromLatin1(mask))->toolTip(), tip);
    }
}

TEST_F(FirmenFormTest, ClosingPostsAnOpenEditAndAScreenshotIsTaken) {
    form->show();
    EXPECT_EQ(form->fields().pages()->tabText(form->fields().pages()->currentIndex()),
              QStringLiteral("&Grunddaten"));
    // Screenshots of three pages are written to /tmp; they are only produced, not compared.
    form->grab().save(QStringLiteral("/tmp/domvera_firmendaten.png"));
    form->fields().pages()->setCurrentIndex(2);
    form->grab().save(QStringLiteral("/tmp/domvera_firmendaten_diverses.png"));
    form->fields().pages()->setCurrentIndex(3);
    form->grab().save(QStringLiteral("/tmp/domvera_firmendaten_kosten.png"));
    // An edit left open on the table must be posted when the dialog is accepted through done.
    firmen->edit();
    (*firmen)[QStringLiteral("F_Name1")] = QStringLiteral("Glanz & Co. GmbH");
    form->done(QDialog::Accepted);
    EXPECT_EQ(firmen->state(), table::TableState::Browse);
    EXPECT_EQ(stored(QStringLiteral("F_Name1")).toString(), QStringLiteral("Glanz & Co. GmbH"));
}

TEST_F(FirmenFormTest, PrintButtonsWaitForTheirPrinterAndPrintWhatTheFormShows) {
    auto* print = form->findChild<QPushButton*>(QStringLiteral("btnPrint"));
    auto* preview = form->findChild<QPushButton*>(QStringLiteral("btnPreview"));
    ASSERT_NE(print, nullptr);
    ASSERT_NE(preview, nullptr);
    // Without a printer hook both buttons start disabled.
    EXPECT_FALSE(print->isEnabled());
    EXPECT_FALSE(preview->isEnabled());

    QList<std::pair<bool, QString>> printed;
    // The printer hook reads the stored record, so each entry shows that the pending edit was
    // posted before printing.
    form->setPrinter([&](QWidget*, bool isPreview) {
        printed.append({isPreview, stored(QStringLiteral("F_Name1")).toString()});
    });
    ASSERT_TRUE(print->isEnabled());
    // Preview passes true and print passes false, and both see the typed name already posted.
    type("F_Name1", QStringLiteral("Blitzblank KG"));
    preview->click();
    print->click();
    EXPECT_EQ(printed, (QList<std::pair<bool, QString>>{{true, QStringLiteral("Blitzblank KG")},
                                                        {false, QStringLiteral("Blitzblank KG")}}));

    // A refused post is shown and nothing prints; the edit stays pending.
    firmen->beforePost += [](table::Table&) { throw DbError(QStringLiteral("Firma gesperrt")); };
    // The hook added to beforePost throws on every later post, including the one tried when print
    // is clicked.
    type("F_Name1", QStringLiteral("Anders GmbH"));
    print->click();
    EXPECT_EQ(printed.size(), 2);
    EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Error),
              QStringList{QStringLiteral("Firma gesperrt")});
    EXPECT_TRUE(firmen->isEditing());
    // Cancelling drops the refused edit before the form and tables are torn down.
    firmen->cancel();
}

TEST_F(FirmenFormTest, WithOnlyTheViewRightTheCompanyRecordStaysAsItIs) {
    // Reads every field of the first company record through a fresh handle, so before and after
    // can be compared value by value.
    const auto record = [this] {
        auto t = open(QStringLiteral("Firmen.DB"));
        t->first();
        QVariantList values;
        for (int i = 0; i < t->fieldCount(); ++i)
            values.append(t->field(i).value());
        return values;
    };
    const QVariantList before = record();
    const QString file = path(QStringLiteral("logo.bmp"));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(file, "BMP"));

    // The right is lowered before a new form replaces the fixture's one, and its hooks are
    // installed before FormShow runs.
    CurrentUser.rights.set(34, rbView);
    form = std::make_unique<TF_Firmen>(*firmen, *banken, *zahlarten);
    // Both choosers count calls; a count of zero at the end shows that no dialog was reached.
    int chooserCalls = 0;
    form->setLogoFileChooser([&] {
        ++chooserCalls;
        return file;
    });
    form->setPrintFormChooser([&](int, int) {
        ++chooserCalls;
        return 10001;
    });
    // With a printer installed, the state of the print buttons depends on the right alone.
    form->setPrinter([](QWidget*, bool) {});
    form->FormShow();

    // What changes the record is greyed or hidden; the pages are read-only.
    EXPECT_FALSE(form->source().mayEdit());
    EXPECT_TRUE(line("F_Name1")->isReadOnly());
    EXPECT_TRUE(form->findChild<QPushButton*>(QStringLiteral("btnPrint"))->isHidden());
    EXPECT_FALSE(form->findChild<QPushButton*>(QStringLiteral("btnPreview"))->isHidden());
    // The take-over button and the default invoice form button are matched by caption and must be
    // disabled.
    for (QPushButton* b : form->findChildren<QPushButton*>()) {
        if (b->text() == QStringLiteral("Überneh&men") ||
            b->text() == QStringLiteral("Standard-Rechnungs&druckformular")) {
            EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
        }
    }
    EXPECT_FALSE(form->loadLogoAction()->isEnabled());
    EXPECT_FALSE(form->clearLogoAction()->isEnabled());

    // Reached anyway: refused before any dialog or question.
    presenter.answers = {true};
    // Each handler is called directly even though its control is disabled.
    form->Load1Click();
    form->Clear1Click();
    form->btnSelectFormClick();
    form->bankNameChosen();
    type("F_Miete", QStringLiteral("12000"));
    EXPECT_EQ(chooserCalls, 0);
    EXPECT_TRUE(presenter.texts(MessagePresenter::Kind::Question).isEmpty());
    // The refusal names function 34 and the change right; it is expected three times.
    const QString refusal = QStringLiteral("Sie haben keine Berechtigung für diese Funktion.\r"
                                           "Funktion 34 „Firmendaten“, Recht „ändern“");
    EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Info), QStringList(3, refusal));
    // Starting an edit through the data source throws Abort, so nothing can put the table into
    // edit.
    EXPECT_THROW(form->source().startEdit(), Abort);
    EXPECT_FALSE(firmen->isEditing());
    // Every field of the record still holds what it held before.
    EXPECT_EQ(record(), before);
}

} // namespace
