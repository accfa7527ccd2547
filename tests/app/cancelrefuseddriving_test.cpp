// Every way out of a refused entry works, driven as a user drives the
// windows: a number typed into a window's number field is refused, then Esc
// or "Abbrechen" drops the entry, the record stays as stored and the window
// closes at once, without the refusal coming back. A row of an object's
// page whose chosen record (an activity, an emergency service) is deleted
// before it is stored is refused once, naming what is gone, and dropped; a
// new record given the freed number does not take it. The program ended
// while a window still holds a refused number, or after a rights refusal,
// ends all the same, with nothing of the refused entry stored.
#include "core/data/recordrules.h"
#include "datasnapshot.h"
#include "drivingfixture.h"
#include "platform/table/values.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datagridmodel.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbedit.h"
#include "platform/widgets/dbnavigator.h"
#include "platform/widgets/fieldlink.h"
#include "support/programloop.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <string_view>

using namespace Qt::StringLiterals;

namespace {

// A window with a number field, and a number its rules refuse.
struct NumberWindow {
    const char* name;      // test name part
    const char16_t* entry; // the main window's module entry
    const char16_t* field;
    const char16_t* refused;
    bool newRow; // typed into a new row instead of the stored record
};

const NumberWindow kNumberWindows[] = {
    {"Kostenarten", u"ShowKostartForm", u"A_Nr", u"0", false},
    {"Touren", u"TF_Tour", u"TO_Nr", u"0", false},
    {"TourenNeueZeile", u"TF_Tour", u"TO_Nr", u"0", true},
    {"Kunden", u"ShowKundenForm", u"K_Nr", u"0", false},
    {"Objekte", u"TF_Objekt", u"O_Nr", u"0", false},
    {"Personal", u"ShowPersonalForm", u"P_Nr", u"0", false},
    {"Artikel", u"ShowArtikelForm", u"A_ArtNo", u"200", false},
    {"Lieferanten", u"ShowLieferantForm", u"K_Nr", u"0", false},
    {"Notdienste", u"ShowNotdienstForm", u"ND_Nr", u"0", false},
    {"Mehrwertsteuer", u"ShowMwstForm", u"Mwst_Nr", u"7", false},
};

enum class DropBy { Esc, Abbrechen };

struct RefusedCase {
    NumberWindow window;
    DropBy way;
};

void PrintTo(const RefusedCase& c, std::ostream* out) {
    *out << c.window.name << (c.way == DropBy::Esc ? "_Esc" : "_Abbrechen");
}

std::vector<RefusedCase> refusedCases() {
    std::vector<RefusedCase> all;
    for (const NumberWindow& w : kNumberWindows)
        for (const DropBy way : {DropBy::Esc, DropBy::Abbrechen})
            all.push_back({w, way});
    return all;
}

widgets::DbEdit* boxOf(QWidget& window, const QString& field, bool editable = true) {
    for (widgets::DbEdit* box : window.findChildren<widgets::DbEdit*>())
        if (box->link().fieldName().compare(field, Qt::CaseInsensitive) == 0 &&
            (!editable || !box->isReadOnly()))
            return box;
    return nullptr;
}

widgets::DataGrid* gridOf(QWidget& window, const QString& field) {
    for (widgets::DataGrid* grid : window.findChildren<widgets::DataGrid*>())
        if (grid->gridModel().columnOf(field) >= 0)
            return grid;
    return nullptr;
}

QAbstractButton* shownButton(QWidget& window, const QString& caption) {
    for (QAbstractButton* b : window.findChildren<QAbstractButton*>())
        if (b->isVisible() && b->isEnabled() && QString(b->text()).remove(u'&') == caption)
            return b;
    return nullptr;
}

class WaysOut : public apptest::DrivingFixture {
protected:
    void SetUp() override {
        DrivingFixture::SetUp();
        // A second record in the windows whose number field is a grid's column.
        addRow(u"Kostart.DB"_s, {{u"A_ID"_s, 900}, {u"A_Nr"_s, 900}, {u"A_RubrikNr"_s, 1}});
        // A second article of the central stock, whose number the first cannot take.
        addRow(u"Artikel.DB"_s, {{u"A_ID"_s, 2}, {u"A_ArtNo"_s, u"200"_s}});
        table::aliases::database(u"LumoDB"_s)->execSql(u"UPDATE Artikel SET A_ObjID = 0"_s);
        for (table::Table* t : dm->tables())
            if (t->isOpen())
                t->refresh();
    }

    // Opens the window of the module entry as the user does and hands it to
    // `inside`; a window left open afterwards is a fault.
    void inWindow(const QString& entry, const std::function<void(QWidget&)>& inside) {
        bool handled = false;
        const QList<QWidget*> shown =
            openWalkingModals([&] { dispatcher.run(entry); },
                              [&](QWidget& modal) {
                                  if (handled)
                                      return true;
                                  handled = true;
                                  inside(modal);
                                  if (modal.isVisible()) {
                                      problems << modal.windowTitle() + u": schließt nicht"_s;
                                      modal.hide();
                                  }
                                  return false;
                              });
        if (handled)
            return;
        ASSERT_EQ(shown.size(), 1) << entry.toStdString();
        QWidget& window = *shown.first();
        inside(window);
        if (window.isVisible()) {
            problems << window.windowTitle() + u": schließt nicht"_s;
            window.hide();
        }
    }

    // Types the text into the field's box, or its cell in the current (or a
    // new) row, and ends the input with Enter, as the user does. Returns the
    // table the field belongs to.
    table::Table* typeInto(QWidget& window, const NumberWindow& w) {
        const QString field = QString::fromUtf16(w.field);
        QWidget* input = nullptr;
        table::Table* table = nullptr;
        widgets::DataGrid* grid = gridOf(window, field);
        if (widgets::DbEdit* box = boxOf(window, field); box && !w.newRow) {
            table = &box->link().source().table();
            apptest::Reveal(*box);
            box->setFocus(Qt::MouseFocusReason);
            QApplication::processEvents();
            box->selectAll();
            input = box;
        } else if (grid) {
            table = &grid->source().table();
            apptest::Reveal(*grid);
            grid->setFocus(Qt::MouseFocusReason);
            QApplication::processEvents();
            if (w.newRow)
                QTest::keyClick(grid, Qt::Key_Insert);
            const QModelIndex cell = grid->model()->index(grid->gridModel().cursorRow(),
                                                          grid->gridModel().columnOf(field));
            grid->setCurrentIndex(cell);
            grid->edit(cell);
            QApplication::processEvents();
            input = QApplication::focusWidget();
            if (auto* line = qobject_cast<QLineEdit*>(input))
                line->selectAll();
        }
        if (!input)
            return nullptr;
        const QString text = QString::fromUtf16(w.refused);
        if (text.isEmpty())
            QTest::keyClick(input, Qt::Key_Delete);
        else
            QTest::keyClicks(input, text);
        QTest::keyClick(input, Qt::Key_Return);
        // A cell commits after its key has been handled, and tells a refusal
        // once its commit has returned: queued work, a few rounds deep.
        for (int round = 0; round < 5; ++round)
            QApplication::processEvents();
        // A value refused only when stored: the user stores it.
        if (table->isEditing() && answers.boxes.isEmpty())
            if (QAbstractButton* post = shownButton(window, u"Übernehmen"_s)) {
                post->click();
                QApplication::processEvents();
            }
        return table;
    }

    int errorCount() const {
        int n = 0;
        for (const auto& box : answers.boxes)
            n += box.kind == MessagePresenter::Kind::Error ? 1 : 0;
        return n;
    }
    QString boxesText() const {
        QStringList texts;
        for (const auto& box : answers.boxes)
            texts << box.text;
        return texts.join(u" | "_s);
    }

    QStringList problems;
};

class RefusedNumber : public WaysOut, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedNumber, EscAndAbbrechenDropTheEntryAndTheWindowCloses) {
    const RefusedCase& c = GetParam();
    apptest::Snapshot before;
    bool typed = false;
    inWindow(QString::fromUtf16(c.window.entry), [&](QWidget& window) {
        // As the window shows them (a tour's next date moves on when shown).
        before = apptest::TakeSnapshot();
        table::Table* table = typeInto(window, c.window);
        ASSERT_NE(table, nullptr) << "no number field";
        ASSERT_GT(errorCount(), 0) << "not refused: " << boxesText().toStdString();
        typed = true;
        answers.boxes.clear();
        if (c.way == DropBy::Esc) {
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : &window, Qt::Key_Escape);
        } else {
            QAbstractButton* cancel = shownButton(window, u"Abbrechen"_s);
            if (!cancel)
                if (auto* navigator = window.findChild<widgets::DbNavigator*>())
                    cancel = navigator->button(widgets::DbNavigator::Cancel);
            ASSERT_NE(cancel, nullptr);
            cancel->click();
        }
        QApplication::processEvents();
        EXPECT_FALSE(table->isEditing());
        EXPECT_TRUE(answers.boxes.isEmpty()) << "after the way out: " << boxesText().toStdString();
        // Esc may close the window with the entry dropped; otherwise the
        // user closes it now.
        if (window.isVisible()) {
            apptest::Dismiss(window);
            QApplication::processEvents();
        }
        EXPECT_FALSE(window.isVisible());
        EXPECT_TRUE(answers.boxes.isEmpty()) << "closing: " << boxesText().toStdString();
    });
    ASSERT_TRUE(typed);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_EQ(apptest::ChangedTables(before, apptest::TakeSnapshot()).join(u", "_s), QString())
        << "changed";
}

INSTANTIATE_TEST_SUITE_P(NumberWindows, RefusedNumber, ::testing::ValuesIn(refusedCases()),
                         [](const auto& info) {
                             return std::string(info.param.window.name) +
                                    (info.param.way == DropBy::Esc ? "_Esc" : "_Abbrechen");
                         });

// A row of an object's page names a record chosen for it; that record is
// deleted (and its number perhaps given to a new one) before the row is stored.
struct ChosenRecord {
    const char* name;
    const char16_t* grid;
    const char16_t* field;
    const char16_t* records; // the shared table object of the chosen records
    const char16_t* nrField;
    const char16_t* named;
};

const ChosenRecord kChosen[] = {
    {"Taetigkeit", u"GridOTaetig", u"TS_Taetigkeit", u"TabTaetig", u"T_Nr", u"Tätigkeit 2"},
    {"Notdienst", u"GridNotdienst", u"OND_NdNr", u"TabNotdienst", u"ND_Nr", u"Notdienst 2"},
};

enum class Leave { Close, Esc, Abbrechen };

struct ChosenCase {
    ChosenRecord chosen;
    bool numberGivenAgain;
    Leave leave;
};

std::string chosenName(const ChosenCase& c) {
    static const char* const leaves[] = {"Schliessen", "Esc", "Abbrechen"};
    return std::string(c.chosen.name) + (c.numberGivenAgain ? "_NummerNeuVergeben_" : "_") +
           leaves[int(c.leave)];
}

void PrintTo(const ChosenCase& c, std::ostream* out) {
    *out << chosenName(c);
}

std::vector<ChosenCase> chosenCases() {
    std::vector<ChosenCase> all;
    for (const ChosenRecord& r : kChosen)
        for (const bool again : {false, true})
            for (const Leave leave : {Leave::Close, Leave::Esc, Leave::Abbrechen})
                all.push_back({r, again, leave});
    return all;
}

class ChosenRecordGone : public WaysOut, public ::testing::WithParamInterface<ChosenCase> {
protected:
    void SetUp() override {
        WaysOut::SetUp();
        addRow(u"Taetig.DB"_s, {{u"T_ID"_s, 2}, {u"T_Nr"_s, 2}, {u"T_Match"_s, u"GLAS"_s}});
        addRow(u"Notdnst.DB"_s, {{u"ND_ID"_s, 2}, {u"ND_Nr"_s, 2}, {u"ND_Match"_s, u"ELEKTRO"_s}});
        for (table::Table* t : dm->tables())
            if (t->isOpen())
                t->refresh();
    }
};

TEST_P(ChosenRecordGone, TheRowIsRefusedOnceDroppedAndNeverTakenByANewRecord) {
    const ChosenCase& c = GetParam();
    const QString field = QString::fromUtf16(c.chosen.field);
    table::Table& records = dm->table(QString::fromUtf16(c.chosen.records));
    table::Table* rows = nullptr;
    inWindow(u"TF_Objekt"_s, [&](QWidget& window) {
        auto* grid = window.findChild<widgets::DataGrid*>(QString::fromUtf16(c.chosen.grid));
        ASSERT_NE(grid, nullptr);
        apptest::Reveal(*grid);
        grid->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        widgets::DataSource& source = grid->source();
        rows = &source.table();
        source.insert();
        rows->field(field).setValue(2);
        source.notifyRecordChanged();
        QApplication::processEvents();
        ASSERT_TRUE(rows->isEditing());
        // Deleted in its own window, which works on the shared table object.
        if (!records.isOpen())
            records.open();
        ASSERT_TRUE(records.locate({QString::fromUtf16(c.chosen.nrField)}, {2}));
        records.deleteRecord();
        if (c.numberGivenAgain) {
            records.append();
            records.field(QString::fromUtf16(c.chosen.nrField)).setValue(2);
            records.post();
        }
        QApplication::processEvents();
        switch (c.leave) {
        case Leave::Close:
            break;
        case Leave::Esc:
            QTest::keyClick(grid, Qt::Key_Escape);
            break;
        case Leave::Abbrechen: {
            QAbstractButton* cancel = shownButton(window, u"Abbrechen"_s);
            ASSERT_NE(cancel, nullptr);
            cancel->click();
            break;
        }
        }
        QApplication::processEvents();
        window.close();
        QApplication::processEvents();
        // The window stays for the refusal to be read; the next close closes it.
        if (window.isVisible()) {
            window.close();
            QApplication::processEvents();
        }
    });
    ASSERT_NE(rows, nullptr);
    EXPECT_FALSE(rows->isEditing());
    QStringList errors;
    for (const auto& box : answers.boxes)
        if (box.kind == MessagePresenter::Kind::Error)
            errors << box.text;
    // Stored on the way out, the row is refused once, naming what is gone;
    // cancelled, it goes without a word.
    const QStringList expected =
        c.leave == Leave::Close
            ? QStringList{u"Der Eintrag wurde nicht gespeichert: Der gewählte Datensatz (%1) ist "
                          u"nicht mehr vorhanden."_s.arg(QString::fromUtf16(c.chosen.named))}
            : QStringList();
    EXPECT_EQ(errors, expected);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_EQ(table::aliases::database(u"LumoDB"_s)
                  ->selectValue(u"SELECT COUNT(*) FROM %1 WHERE %2 = 2"_s.arg(
                      table::quoted(table::physicalName(rows->tableName())), field))
                  .toLongLong(),
              0);
}

INSTANTIATE_TEST_SUITE_P(ObjectPages, ChosenRecordGone, ::testing::ValuesIn(chosenCases()),
                         [](const auto& info) { return chosenName(info.param); });

// A refusal answered in a window that stays open, then the program ended by
// "Programm beenden" or the main window's close box: a number refused in a
// window's number field and still pending there (a stored record's, or a new
// record's given a number another record has), or a change refused to a
// user who may only look (Einfg in a grid, a double-click on a number field
// for its proposal). What the window cannot store is named once, in the
// question of the way out: "Ja" ends the event loop with no window left,
// nothing of the refused entry stored, and the next start finds the session
// and the lock free; "Nein" keeps the window with what was typed.
enum class Refusal { Number, TakenMeanwhile, TakenTypedNotLeft, RightByEinfg, RightByDoubleClick };

struct RefusalBeforeEnd {
    const char* name;
    Refusal refusal;
    const char16_t* entry;
    const char16_t* field; // the number field, the field double-clicked, or a column of
                           // the grid Einfg is pressed in
    // What the end stores all the same: a new row whose refused number went
    // back to the proposal is a pending row like any other; empty: nothing.
    const char16_t* stored = u"";
};

// The key of the masters whose number another workstation takes meanwhile.
QString keyOf(const QString& numberField) {
    return numberField.left(numberField.indexOf(u'_')) + u"_ID"_s;
}

// A number refused over a stored cost type or tour leaves nothing pending:
// the cell shows the stored number again.
const RefusalBeforeEnd kRefusalsBeforeEnd[] = {
    {"TourenNeueZeile", Refusal::Number, u"TF_Tour", u"TO_Nr", u"LumoDB:Touren (1 -> 2 Zeilen)"},
    {"Kunden", Refusal::TakenMeanwhile, u"ShowKundenForm", u"K_Nr"},
    {"Objekte", Refusal::TakenMeanwhile, u"TF_Objekt", u"O_Nr"},
    {"Personal", Refusal::TakenMeanwhile, u"ShowPersonalForm", u"P_Nr"},
    {"Artikel", Refusal::TakenMeanwhile, u"ShowArtikelForm", u"A_ArtNo"},
    {"Lieferanten", Refusal::TakenMeanwhile, u"ShowLieferantForm", u"K_Nr"},
    {"Notdienste", Refusal::TakenMeanwhile, u"ShowNotdienstForm", u"ND_Nr"},
    {"Kunden", Refusal::TakenTypedNotLeft, u"ShowKundenForm", u"K_Nr"},
    {"Objekte", Refusal::TakenTypedNotLeft, u"TF_Objekt", u"O_Nr"},
    {"Personal", Refusal::TakenTypedNotLeft, u"ShowPersonalForm", u"P_Nr"},
    {"Artikel", Refusal::TakenTypedNotLeft, u"ShowArtikelForm", u"A_ArtNo"},
    {"Lieferanten", Refusal::TakenTypedNotLeft, u"ShowLieferantForm", u"K_Nr"},
    {"Notdienste", Refusal::TakenTypedNotLeft, u"ShowNotdienstForm", u"ND_Nr"},
    {"ObjekteTaetigkeit", Refusal::RightByEinfg, u"TF_Objekt", u"TS_Taetigkeit"},
    {"OffenePostenERZahlung", Refusal::RightByEinfg, u"ShowOpERForm", u"OZ_Betrag"},
    {"MitarbeiterPersonalNr", Refusal::RightByDoubleClick, u"ShowPersonalForm", u"P_Nr"},
};

using EndWay = apptest::ProgramEndWay;

struct RefusedEndCase {
    RefusalBeforeEnd refusal;
    EndWay way;
    bool back = false; // "Nein" to the question: back to the window
};

std::string refusedEndName(const RefusedEndCase& c) {
    static const char* const refusals[] = {"_Nummer_", "_NummerInzwischenVergeben_",
                                           "_VergebeneNummerImFeld_", "_RechtEinfg_",
                                           "_RechtDoppelklick_"};
    return std::string(c.refusal.name) + refusals[int(c.refusal.refusal)] +
           (c.way == EndWay::Menu ? "ProgrammBeenden" : "Schliessfeld") +
           (c.back ? "_Zurueck" : "");
}

void PrintTo(const RefusedEndCase& c, std::ostream* out) {
    *out << refusedEndName(c);
}

// A number left pending that the end cannot store: the question names it.
bool refusesANumber(const RefusalBeforeEnd& r) {
    return (r.refusal == Refusal::Number || r.refusal == Refusal::TakenMeanwhile ||
            r.refusal == Refusal::TakenTypedNotLeft) &&
           QString::fromUtf16(r.stored).isEmpty();
}

std::vector<RefusedEndCase> refusedEndCases() {
    std::vector<RefusedEndCase> all;
    for (const RefusalBeforeEnd& r : kRefusalsBeforeEnd)
        for (const EndWay way : {EndWay::Menu, EndWay::CloseBox})
            all.push_back({r, way});
    return all;
}

std::vector<RefusedEndCase> backCases() {
    std::vector<RefusedEndCase> all;
    for (const RefusalBeforeEnd& r : kRefusalsBeforeEnd)
        if (refusesANumber(r))
            all.push_back({r, EndWay::Menu, true});
    return all;
}

// The number window of the table above that refuses the number typed.
const NumberWindow& numberWindow(std::string_view name) {
    for (const NumberWindow& w : kNumberWindows)
        if (name == w.name)
            return w;
    throw std::invalid_argument("no number window");
}

class RefusedThenProgramEnd : public WaysOut, public ::testing::WithParamInterface<RefusedEndCase> {
protected:
    // Makes the refusal in the open window; true when it was shown and, for
    // a number, the entry is still pending.
    bool refuse(QWidget& window, const RefusalBeforeEnd& r) {
        if (r.refusal == Refusal::Number) {
            pending = typeInto(window, numberWindow(r.name));
            return pending && pending->isEditing() && errorCount() > 0;
        }
        if (r.refusal == Refusal::TakenMeanwhile) {
            pending = typeNumberTakenMeanwhile(window, QString::fromUtf16(r.field));
            return pending && pending->isEditing() && answers.boxes.isEmpty();
        }
        if (r.refusal == Refusal::TakenTypedNotLeft) {
            pending = typeTakenNumberLeftInItsBox(window, QString::fromUtf16(r.field));
            return pending && pending->isEditing() && answers.boxes.isEmpty();
        }
        const QString field = QString::fromUtf16(r.field);
        if (r.refusal == Refusal::RightByEinfg) {
            widgets::DataGrid* grid = gridOf(window, field);
            if (!grid)
                return false;
            apptest::Reveal(*grid);
            grid->setFocus(Qt::MouseFocusReason);
            QApplication::processEvents();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert);
        } else {
            widgets::DbEdit* box = boxOf(window, field, false);
            if (!box)
                return false;
            apptest::Reveal(*box);
            QTest::mouseDClick(box, Qt::LeftButton);
        }
        QApplication::processEvents();
        return !answers.boxes.isEmpty() &&
               std::all_of(answers.boxes.cbegin(), answers.boxes.cend(), [](const auto& box) {
                   return box.kind == MessagePresenter::Kind::Info &&
                          box.text.startsWith(u"Sie haben keine Berechtigung"_s);
               });
    }

    // A new record begun with the navigator's insert, the number of the
    // record shown before typed into its box and the box not left.
    table::Table* typeTakenNumberLeftInItsBox(QWidget& window, const QString& field) {
        widgets::DbEdit* box = boxOf(window, field);
        auto* navigator = window.findChild<widgets::DbNavigator*>();
        if (!box || !navigator)
            return nullptr;
        table::Table& t = box->link().source().table();
        typedNumber = t.field(field).asString();
        navigator->button(widgets::DbNavigator::Insert)->click();
        QApplication::processEvents();
        apptest::Reveal(*box);
        box->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        box->selectAll();
        QTest::keyClicks(box, typedNumber);
        return &t;
    }

    // A new record begun with the navigator's insert and given a free
    // number, which another workstation then gives a record of its own
    // (a copy of the record shown before): the new record's store is
    // refused where its row is stored.
    table::Table* typeNumberTakenMeanwhile(QWidget& window, const QString& field) {
        widgets::DbEdit* box = boxOf(window, field);
        auto* navigator = window.findChild<widgets::DbNavigator*>();
        if (!box || !navigator)
            return nullptr;
        table::Table& t = box->link().source().table();
        const QString key = keyOf(field);
        const QVariant shownKey = t.field(key).value();
        navigator->button(widgets::DbNavigator::Insert)->click();
        QApplication::processEvents();
        typedNumber = t.field(field).type() == table::FieldType::String ? u"A4711"_s : u"4711"_s;
        apptest::Reveal(*box);
        box->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        box->selectAll();
        QTest::keyClicks(box, typedNumber);
        QTest::keyClick(box, Qt::Key_Tab);
        QApplication::processEvents();
        table::Table other(table::aliases::database(u"LumoDB"_s), t.tableName());
        other.open();
        if (!other.locate({key}, {shownKey}))
            return nullptr;
        QVariantList values;
        for (int i = 0; i < other.fieldCount(); ++i)
            values << other.field(i).value();
        other.append();
        for (int i = 0; i < other.fieldCount(); ++i)
            other.field(i).setValue(values[i]);
        other.field(key).setValue(90000);
        other.field(field).setValue(typedNumber);
        other.post();
        return &t;
    }

    // The one box of the way out: the question naming the window and the
    // refusal; empty when there was another box or none.
    QString wayOutQuestion(const QString& title) const {
        if (answers.boxes.size() != 1 || answers.boxes[0].kind != MessagePresenter::Kind::Question)
            return {};
        const QString& text = answers.boxes[0].text;
        return text.startsWith(u"Das Fenster „%1“ kann nicht speichern"_s.arg(title)) &&
                       text.contains(u"Programm beenden und die Eingabe verwerfen?"_s)
                   ? text
                   : QString();
    }

    table::Table* pending = nullptr;
    QString typedNumber;
};

TEST_P(RefusedThenProgramEnd, EndsWithNoWindowLeftAndNothingStored) {
    const RefusedEndCase& c = GetParam();
    if (c.refusal.refusal == Refusal::RightByEinfg ||
        c.refusal.refusal == Refusal::RightByDoubleClick)
        logIn(rbView);
    std::optional<SingleInstanceLock> lock(std::in_place, ProgramDir, VersionText);
    ASSERT_TRUE(lock->tryAcquire());
    apptest::Snapshot before;
    bool refused = false;
    QString refusal;
    QString title;
    // The window is open inside the program's loop, a modal one in its own
    // loop within it; the end comes while it shows.
    const bool ended = testsupport::ProgramLoopEnds([&] {
        inWindow(QString::fromUtf16(c.refusal.entry), [&](QWidget& window) {
            title = window.windowTitle();
            refused = refuse(window, c.refusal);
            // As the refusal left them (another workstation's record among them).
            before = apptest::TakeSnapshot();
            refusal = boxesText();
            answers.boxes.clear();
            endProgram(c.way);
        });
    });
    ASSERT_TRUE(refused) << "not refused: " << refusal.toStdString();
    EXPECT_TRUE(ended) << "the event loop kept running";
    EXPECT_TRUE(shownWindows().isEmpty()) << "a window outlived the program's end";
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    if (refusesANumber(c.refusal))
        EXPECT_FALSE(wayOutQuestion(title).isEmpty())
            << "on the way out: " << boxesText().toStdString();
    else
        EXPECT_TRUE(answers.boxes.isEmpty()) << "on the way out: " << boxesText().toStdString();
    EXPECT_EQ(apptest::ChangedTables(before, apptest::TakeSnapshot()).join(u", "_s),
              QString::fromUtf16(c.refusal.stored))
        << "changed";
    expectReleasedForTheNextStart(lock);
}

INSTANTIATE_TEST_SUITE_P(RefusalsBeforeTheEnd, RefusedThenProgramEnd,
                         ::testing::ValuesIn(refusedEndCases()),
                         [](const auto& info) { return refusedEndName(info.param); });

// "Nein" to the way out's question: the program goes on with the window in
// front, the entry pending with what was typed, to be mended or cancelled.
class RefusedThenBack : public RefusedThenProgramEnd {
protected:
    // Answers "Nein", recording every box.
    struct GoingBack : MessagePresenter {
        bool show(Kind, const QString& text, int, int) override {
            boxes.append(text);
            return false;
        }
        QStringList boxes;
    };
};

TEST_P(RefusedThenBack, KeepsTheWindowWithWhatWasTyped) {
    const RefusedEndCase& c = GetParam();
    bool refused = false;
    QString refusal;
    inWindow(QString::fromUtf16(c.refusal.entry), [&](QWidget& window) {
        refused = refuse(window, c.refusal);
        refusal = boxesText();
        if (!refused)
            return;
        answers.boxes.clear();
        GoingBack back;
        MessagePresenter* const previous = SetMessagePresenter(&back);
        endProgram(c.way);
        QApplication::processEvents();
        SetMessagePresenter(previous);
        ASSERT_EQ(back.boxes.size(), 1) << back.boxes.join(u" | "_s).toStdString();
        EXPECT_TRUE(back.boxes[0].startsWith(
            u"Das Fenster „%1“ kann nicht speichern"_s.arg(window.windowTitle())))
            << back.boxes[0].toStdString();
        EXPECT_TRUE(answers.boxes.isEmpty())
            << "besides the question: " << boxesText().toStdString();
        EXPECT_TRUE(this->window->isVisible());
        EXPECT_TRUE(window.isVisible());
        ASSERT_NE(pending, nullptr);
        EXPECT_TRUE(pending->isEditing());
        // The number the other workstation took, or the taken one typed, went
        // back to the proposal, which the box shows; the rest of the record
        // is as typed.
        if (c.refusal.refusal == Refusal::TakenMeanwhile ||
            c.refusal.refusal == Refusal::TakenTypedNotLeft) {
            const QString field = QString::fromUtf16(c.refusal.field);
            const widgets::DbEdit* box = boxOf(window, field);
            ASSERT_NE(box, nullptr);
            EXPECT_NE(pending->field(field).asString(), typedNumber);
            EXPECT_EQ(box->text().trimmed(), pending->field(field).asString());
        }
        // The user gives the entry up and closes the window.
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &window, Qt::Key_Escape);
        QApplication::processEvents();
        if (window.isVisible())
            apptest::Dismiss(window);
        QApplication::processEvents();
    });
    ASSERT_TRUE(refused) << "not refused: " << refusal.toStdString();
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(RefusalsBeforeTheEnd, RefusedThenBack, ::testing::ValuesIn(backCases()),
                         [](const auto& info) { return refusedEndName(info.param); });

// A number typed into a grid's cell that its rules refuse as it is typed: an
// employee no one is (or a deleted one whose rows keep his number) in a
// tour's staff, a number another tour or cost type holds.
struct CheckedCell {
    const char* name;
    const char16_t* entry;
    const char16_t* field;
    int stored; // the record typed over; 0: a new row made by Einfg
    const char16_t* typed;
    QString (*refusal)();
    const char16_t* shownAfter; // the cell's text after the refusal, selected
    bool modeless;              // the main window stays usable beside the window
};

QString unknownEmployee() {
    return u"P.-Nr.: Mitarbeiter 99 ist nicht vorhanden."_s;
}
QString goneEmployee() {
    return u"P.-Nr.: Mitarbeiter 12 ist nicht mehr vorhanden (die Nummer trägt nur noch 1 "
           u"Arbeitszeit)."_s;
}

const CheckedCell kCheckedCells[] = {
    {"TourMitarbeiterUnbekannt", u"TF_Tour", u"TP_Pnr", 0, u"99", &unknownEmployee, u"", true},
    {"TourMitarbeiterGeloescht", u"TF_Tour", u"TP_Pnr", 0, u"12", &goneEmployee, u"", true},
    {"TourNummer", u"TF_Tour", u"TO_Nr", 1, u"2", &InvalidNumberText, u"1", true},
    {"Kostenart", u"ShowKostartForm", u"A_Nr", 900, u"901", &NumberTakenText, u"900", false},
};

enum class CellLeave { Enter, Tab, OtherRow, OtherWindow };

struct CellCase {
    CheckedCell cell;
    CellLeave leave;
};

std::string cellCaseName(const CellCase& c) {
    static const char* const leaves[] = {"Enter", "Tab", "AndereZeile", "AnderesFenster"};
    return std::string(c.cell.name) + "_" + leaves[int(c.leave)];
}

void PrintTo(const CellCase& c, std::ostream* out) {
    *out << cellCaseName(c);
}

std::vector<CellCase> cellCases() {
    std::vector<CellCase> all;
    for (const CheckedCell& cell : kCheckedCells)
        for (const CellLeave leave :
             {CellLeave::Enter, CellLeave::Tab, CellLeave::OtherRow, CellLeave::OtherWindow})
            if (cell.modeless || leave != CellLeave::OtherWindow)
                all.push_back({cell, leave});
    return all;
}

class RefusedCell : public WaysOut, public ::testing::WithParamInterface<CellCase> {
protected:
    void SetUp() override {
        WaysOut::SetUp();
        addRow(u"Touren.DB"_s,
               {{u"TO_ID"_s, 2}, {u"TO_Nr"_s, 2}, {u"TO_Beschreibung"_s, u"ZWEI"_s}});
        addRow(u"TourPers.DB"_s, {{u"TP_ID"_s, 1}, {u"TP_TourNr"_s, 1}, {u"TP_Pnr"_s, 1}});
        addRow(u"Kostart.DB"_s, {{u"A_ID"_s, 901}, {u"A_Nr"_s, 901}, {u"A_RubrikNr"_s, 1}});
        // Employee 12 is gone; his working time keeps his number.
        addRow(u"Zeiterf.DB"_s, {{u"Z_ID"_s, 1}, {u"Z_PersNr"_s, 12}});
        for (table::Table* t : dm->tables())
            if (t->isOpen())
                t->refresh();
    }

    // A click on the main window's menu "Einstellungen": the menu opens.
    void openSettingsMenu() {
        window->activateWindow();
        QTRY_VERIFY(window->isActiveWindow());
        QMenuBar* bar = window->menuBar();
        QAction* settings = nullptr;
        for (QAction* a : bar->actions())
            if (QString(a->text()).remove(u'&') == u"Einstellungen"_s)
                settings = a;
        ASSERT_NE(settings, nullptr);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(settings).center());
        QTRY_VERIFY(settings->menu()->isVisible());
        settings->menu()->hide();
    }
};

// The refusal is told once, after the cell's commit, however the user left
// the cell (Enter, Tab, a click into another row); left for another window
// (a click on the main window's menu), the cell keeps its typing untold and
// the click works, and the refusal comes when the user goes on in the cell's
// window. Then the focus is in the refused cell, its text selected, and Esc
// drops the entry: the window closes without another word, nothing stored.
TEST_P(RefusedCell, IsToldOnceAfterTheCommitAndTheFocusReturnsToTheCell) {
    const CellCase& c = GetParam();
    const QString field = QString::fromUtf16(c.cell.field);
    apptest::Snapshot before;
    bool typed = false;
    inWindow(QString::fromUtf16(c.cell.entry), [&](QWidget& shown) {
        before = apptest::TakeSnapshot();
        widgets::DataGrid* grid = gridOf(shown, field);
        ASSERT_NE(grid, nullptr);
        table::Table& t = grid->source().table();
        widgets::DataGridModel& model = grid->gridModel();
        apptest::Reveal(*grid);
        grid->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(grid->hasFocus());
        if (c.cell.stored == 0) {
            QTest::keyClick(grid, Qt::Key_Insert);
        } else {
            ASSERT_TRUE(t.locate({field}, {c.cell.stored}));
            grid->followCursor();
        }
        const int row = model.cursorRow();
        const QModelIndex cell = model.index(row, model.columnOf(field));
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(cell));
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, QString::fromUtf16(c.cell.typed));
        answers.boxes.clear();
        switch (c.leave) {
        case CellLeave::Enter:
            QTest::keyClick(editor, Qt::Key_Return);
            break;
        case CellLeave::Tab:
            QTest::keyClick(editor, Qt::Key_Tab);
            break;
        case CellLeave::OtherRow:
            QTest::mouseClick(
                grid->viewport(), Qt::LeftButton, {},
                grid->visualRect(model.index(row == 0 ? 1 : 0, cell.column())).center());
            break;
        case CellLeave::OtherWindow:
            openSettingsMenu();
            EXPECT_TRUE(answers.boxes.isEmpty()) << boxesText().toStdString();
            EXPECT_EQ(editor->text(), QString::fromUtf16(c.cell.typed));
            shown.activateWindow();
            QTRY_COMPARE(QApplication::focusWidget(), editor);
            QTest::keyClick(editor, Qt::Key_Tab);
            break;
        }
        QTRY_COMPARE(errorCount(), 1);
        EXPECT_EQ(answers.boxes.first().text, c.cell.refusal());
        QLineEdit* back = nullptr;
        QTRY_VERIFY((back = qobject_cast<QLineEdit*>(QApplication::focusWidget())) &&
                    grid->indexWidget(grid->currentIndex()) == back);
        EXPECT_EQ(grid->currentIndex().column(), cell.column());
        EXPECT_EQ(back->text(), QString::fromUtf16(c.cell.shownAfter));
        EXPECT_EQ(back->selectedText(), back->text());
        typed = true;
        QTest::keyClick(back, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_FALSE(t.isEditing());
        EXPECT_EQ(errorCount(), 1) << boxesText().toStdString();
        answers.boxes.clear();
        apptest::Dismiss(shown);
        QApplication::processEvents();
        EXPECT_FALSE(shown.isVisible());
        EXPECT_TRUE(answers.boxes.isEmpty()) << "closing: " << boxesText().toStdString();
    });
    ASSERT_TRUE(typed);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_EQ(apptest::ChangedTables(before, apptest::TakeSnapshot()).join(u", "_s), QString())
        << "changed";
}

INSTANTIATE_TEST_SUITE_P(CheckedCells, RefusedCell, ::testing::ValuesIn(cellCases()),
                         [](const auto& info) { return cellCaseName(info.param); });

} // namespace
