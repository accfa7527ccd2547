/*
 * Tests TF_Datev, the form for the DATEV export, against a new client whose settings live in
 * ExpStamm.DB. The form makes its settings row when opened, writes the chosen format at once, and
 * a run writes DE001 and DV01 into the settings' folder and fills the protocol. Opening also
 * completes a FileSetReplacement left half done in that folder. Unstored changes raise a save
 * question however the form closes, and a Beratername longer than nine characters is refused
 * before it is stored. The fixture's user holds the export right for function 54.
 */
#include "core/data/clientdbfixture.h"
#include "core/rightsfixture.h"
#include "datasafety/datasafety.h"
#include "datasafety/filesetreplacement.h"
#include "datasafety/gui/tf_datev.h"
#include "platform/table/table.h"
#include "platform/widgets/fieldform.h"
#include "platform/widgets/userprompts.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

class DatevForm : public datatest::ClientDbFixture {
protected:
    // A user who may export (function 54, "exportieren").
    rightstest::LoggedInUser exporter{{{54, quint8(rbView | rbExport)}}};
};

// On a new client, opening the form makes exactly one settings row.
TEST_F(DatevForm, OpensOnANewClientWithItsSettingsRowAndMaskedPassword) {
    TF_Datev form;
    EXPECT_EQ(form.windowTitle(), u"Datenexport an Datev"_s);
    EXPECT_EQ(open(u"ExpStamm.DB"_s)->recordCount(), 1);
    auto* pass = form.fields().editorAs<QLineEdit>(u"E_DatevPasswort"_s);
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(pass->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form.fields().editorAs<QLineEdit>(u"E_DatevPfad"_s)->maxLength(), 127);
    // Save and print stay disabled until a run has produced a protocol.
    EXPECT_FALSE(form.sbtnSave->isEnabled());
    EXPECT_FALSE(form.sbtnPrint->isEnabled());
    // Fits a 1366 x 768 screen with its task bar.
    EXPECT_LE(form.minimumSizeHint().height(), 680);
    EXPECT_LE(form.width(), 1366);
    EXPECT_LE(form.height(), 680);
}

TEST_F(DatevForm, TheFormatIsWrittenTheMomentItIsChosen) {
    TF_Datev form;
    // The click alone writes the format into ExpStamm.DB, with no post.
    form.RadioGroup1->button(1)->click();
    EXPECT_EQ(open(u"ExpStamm.DB"_s)->field(u"E_Datev_Format"_s).asInteger(), 1);
    form.RadioGroup1->button(0)->click();
    EXPECT_EQ(open(u"ExpStamm.DB"_s)->field(u"E_Datev_Format"_s).asInteger(), 0);
}

TEST_F(DatevForm, ARunFillsTheProtocolAndEnablesSaveAndPrint) {
    const QString target = path(u"out/"_s);
    QDir().mkpath(target);
    addRow(u"Kunden.DB"_s, {{u"K_ID"_s, 1}, {u"K_Nr"_s, 100}, {u"K_Match"_s, u"MUELLER"_s}});
    TF_Datev form;
    table::Table& s = form.settings();
    s.edit();
    // Consultant number, account length 4, debtors on and the output folder are the least a run
    // here needs.
    s.field(u"E_DatevBeraterNr"_s).setValue(1234567);
    s.field(u"E_DatevKontoNrLaenge"_s).setValue(4);
    s.field(u"E_DatevDoDebitoren"_s).setValue(true);
    s.field(u"E_DatevPfad"_s).setValue(target);
    // Left in edit: "Ausführen" posts it first.
    presenter.answers = {false};
    form.sbtnExecuteClick();
    // The run posted the edited settings before it started.
    EXPECT_FALSE(s.isEditing());
    EXPECT_TRUE(QFile::exists(target + u"DE001"_s));
    EXPECT_TRUE(QFile::exists(target + u"DV01"_s));
    EXPECT_TRUE(form.sbtnSave->isEnabled());
    EXPECT_TRUE(form.sbtnPrint->isEnabled());
    const QString protocol = form.Memo1->toPlainText();
    EXPECT_TRUE(protocol.contains(u"          Export Debitoren"_s)) << protocol.toStdString();
    // The one customer, number 100, appears in the protocol by its match code.
    EXPECT_TRUE(protocol.contains(u"          1       100 MUELLER"_s)) << protocol.toStdString();
    EXPECT_EQ(form.lastTarget(), target);
    // The run raised the data carrier number, which ends at 1 after this run.
    EXPECT_EQ(open(u"ExpStamm.DB"_s)->field(u"E_DatevDatenTraegerNr"_s).asInteger(), 1);
}

// A run cut off while it switched the files (the new data file in, the old
// control file gone, the new one still staged) is completed when the window
// opens, before anyone hands the folder to the tax adviser.
TEST_F(DatevForm, OpeningCompletesASwitchCutOffHalfWay) {
    const QString folder = path(u"datev/"_s);
    // Writes the given bytes to a file in the DATEV folder.
    const auto put = [&folder](const QString& name, const QByteArray& bytes) {
        QFile file(folder + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    QDir().mkpath(folder);
    // The old set that the interrupted switch was replacing.
    put(u"DE001"_s, "alt");
    put(u"DV01"_s, "alt");
    // A name unlink cannot remove stops the switch half-way.
    QDir().mkpath(folder + u"DE002/belegt"_s);
    {
        // New DE001 and DV01 are staged; DV01 is the key file and DE002 is to go with the old set.
        FileSetReplacement set(folder);
        ASSERT_TRUE(set.begin());
        for (const QString& name : {u"DE001"_s, u"DV01"_s}) {
            QFile staged(set.stage(name));
            ASSERT_TRUE(staged.open(QIODevice::WriteOnly));
            staged.write("neu");
        }
        set.setKeyFile(u"DV01"_s);
        set.removeWithOldSet(u"DE002"_s);
        // The commit fails on DE002, leaving DV01 gone and its new copy still staged.
        ASSERT_FALSE(set.commit());
    }
    // With the obstacle gone, completing the switch at the form's opening can succeed.
    QDir(folder + u"DE002"_s).removeRecursively();
    ASSERT_FALSE(QFile::exists(folder + u"DV01"_s));
    addRow(u"ExpStamm.DB"_s, {{u"E_ID"_s, 1}, {u"E_DatevPfad"_s, folder}});
    // Only boxes shown while the form opens are counted below.
    presenter.boxes.clear();

    TF_Datev form;
    QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_EQ(names, (QStringList{u"DE001"_s, u"DV01"_s}));
    for (const QString& name : names) {
        QFile file(folder + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), "neu") << name.toStdString();
    }
    // The completion happens without any box.
    EXPECT_TRUE(presenter.boxes.isEmpty());
}

// A change not stored is asked about whichever way the form closes:
// "Ja" stores it, "Nein" drops it, and "Abbrechen" (what Esc and the
// question's own close box answer) keeps the form open with the change.
enum class Closing { Schliessen, Esc, CloseBox };

struct SaveQuestionCase {
    const char* name;
    Closing closing;
    MessagePresenter::Answer answer;
};

// Gives each parameter its readable name in test output.
void PrintTo(const SaveQuestionCase& c, std::ostream* out) {
    *out << c.name;
}

class DatevSaveQuestion : public DatevForm,
                          public ::testing::WithParamInterface<SaveQuestionCase> {};

TEST_P(DatevSaveQuestion, StoresDropsOrKeepsTheFormOpenWithTheChange) {
    using Answer = MessagePresenter::Answer;
    const SaveQuestionCase& c = GetParam();
    TF_Datev form;
    form.show();
    // The form must be the active window for typed keys and Esc to reach it.
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    auto* name = form.fields().editorAs<QLineEdit>(u"E_DatevBeraterName"_s);
    ASSERT_NE(name, nullptr);
    name->setFocus();
    QTest::keyClicks(name, u"Krause"_s);
    // Esc in the box would bring the stored name back: the name is taken first.
    if (c.closing == Closing::Esc)
        Q_EMIT name->editingFinished();
    // The answer the save question will get.
    presenter.choices = {c.answer};
    switch (c.closing) {
    case Closing::Schliessen:
        QTest::mouseClick(form.findChild<QPushButton*>(u"btnClose"_s), Qt::LeftButton);
        break;
    case Closing::Esc:
        QTest::keyClick(name, Qt::Key_Escape);
        break;
    case Closing::CloseBox:
        form.close();
        break;
    }
    EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Question),
              QStringList{u"Möchten Sie die Änderungen speichern?"_s});
    // Only Cancel keeps the form open.
    EXPECT_EQ(form.isVisible(), c.answer == Answer::Cancel);
    // Only Yes stores the typed name; No and Cancel leave the stored value empty.
    EXPECT_EQ(open(u"ExpStamm.DB"_s)->field(u"E_DatevBeraterName"_s).asString(),
              c.answer == Answer::Yes ? u"Krause"_s : QString());
    if (c.answer == Answer::Cancel) {
        // After Cancel the record is still being edited and the box still holds the typed name.
        EXPECT_TRUE(form.settings().isEditing());
        EXPECT_EQ(name->text(), u"Krause"_s);
    }
}

// Each case's name becomes the suffix of its test name.
INSTANTIATE_TEST_SUITE_P(
    Ways, DatevSaveQuestion,
    ::testing::Values(
        SaveQuestionCase{"Schliessen_Ja", Closing::Schliessen, MessagePresenter::Answer::Yes},
        SaveQuestionCase{"Schliessen_Nein", Closing::Schliessen, MessagePresenter::Answer::No},
        SaveQuestionCase{"Schliessen_Abbrechen", Closing::Schliessen,
                         MessagePresenter::Answer::Cancel},
        SaveQuestionCase{"Esc_Ja", Closing::Esc, MessagePresenter::Answer::Yes},
        SaveQuestionCase{"Esc_Abbrechen", Closing::Esc, MessagePresenter::Answer::Cancel},
        SaveQuestionCase{"Schliessfeld_Abbrechen", Closing::CloseBox,
                         MessagePresenter::Answer::Cancel}),
    [](const auto& info) { return std::string(info.param.name); });

// A "Beratername" longer than the head of the DATEV control file takes is
// typed or pasted whole and refused where it would leave the box, with a
// message that names the field, the places and why; the box keeps it, with
// the focus, for shortening, and nothing is stored until it fits.
TEST_F(DatevForm, ABeraternameTooLongForDatevSaysWhyAndKeepsTheBox) {
    QStringList errors;
    // Catches the refusals the form would show; the guard resets the presenter even when the test
    // fails part way.
    widgets::setErrorPresenter([&errors](QWidget*, const QString& m) { errors.append(m); });
    const auto restore = qScopeGuard([] { widgets::setErrorPresenter({}); });
    TF_Datev form;
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    auto* name = form.fields().editorAs<QLineEdit>(u"E_DatevBeraterName"_s);
    ASSERT_NE(name, nullptr);
    // Nine characters at most; "Steuerkanzlei Klein" has 19.
    const QString refusal = u"Beratername: Höchstens 9 Zeichen – mehr nimmt der Kopf der "
                            u"DATEV-Steuerdatei (DV01 bzw. EV01) nicht auf.\rBitte kürzen Sie "
                            u"den Namen."_s;
    const QString tooLong = u"Steuerkanzlei Klein"_s;
    const auto stored = [this] {
        return open(u"ExpStamm.DB"_s)->field(u"E_DatevBeraterName"_s).asString();
    };
    enum class Leaving { Tab, Uebernehmen };
    // Leaving by Tab and by the "Übernehmen" button must be refused alike.
    for (const Leaving leaving : {Leaving::Tab, Leaving::Uebernehmen}) {
        SCOPED_TRACE(leaving == Leaving::Tab ? "Tab" : "Übernehmen");
        errors.clear();
        name->setFocus();
        QTRY_VERIFY(name->hasFocus());
        // Selecting all first makes the typing replace what the box holds.
        name->selectAll();
        QTest::keyClicks(name, tooLong);
        EXPECT_EQ(name->text(), tooLong) << "typed whole";
        if (leaving == Leaving::Tab)
            QTest::keyClick(name, Qt::Key_Tab);
        else
            QTest::mouseClick(form.btnPost, Qt::LeftButton);
        // Waits for exactly one refusal, then for the focus to come back to the box.
        QTRY_COMPARE(errors, QStringList{refusal});
        QTRY_VERIFY(name->hasFocus());
        EXPECT_EQ(name->text(), tooLong);
        // Nothing was stored while the name was too long.
        EXPECT_EQ(stored(), QString());
    }
    errors.clear();
    name->selectAll();
    // "Klein" has five characters, so Tab and the button now store it with no error.
    QTest::keyClicks(name, u"Klein"_s);
    QTest::keyClick(name, Qt::Key_Tab);
    QTest::mouseClick(form.btnPost, Qt::LeftButton);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    EXPECT_EQ(stored(), u"Klein"_s);
}

TEST_F(DatevForm, TheMenuEntryIsLiveOnceTheFormIsInstalled) {
    // Installing the form makes the DATEV service available.
    InstallDatevForm();
    EXPECT_TRUE(IsDataSafetyServiceAvailable(DataSafetyService::Datev));
}

} // namespace
