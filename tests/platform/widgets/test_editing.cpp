/*
 * Tests editing through a data source: the grid model's setData, the grid's own keys, and bound
 * editor widgets each write into the table's current record, and the checks read back both the
 * widgets and storedValue to tell the edit buffer from what was posted. EventLog counts the
 * table's beforeEdit, beforePost and afterPost events so a test can prove how many edits and posts
 * one change caused. Refusals never throw out of a widget; they land in the fixture's errors or
 * questions lists, or in a presenter a test installs and resets itself. The assertions rely on the
 * fixture's customers table holding records 1 to 3 as Albers, Berger and Conrad.
 */
#include "platform/table/session.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbcheckbox.h"
#include "platform/widgets/dbdateedit.h"
#include "platform/widgets/dbedit.h"
#include "platform/widgets/dbimage.h"
#include "platform/widgets/dbmemo.h"
#include "platform/widgets/dbrichedit.h"
#include "platform/widgets/dbspinedit.h"
#include "platform/widgets/fieldlink.h"
#include "widgetfixture.h"

#include <QBuffer>
#include <QTest>
#include <QTextCursor>

using widgets::DataGrid;
using widgets::DataSource;
using widgets::EditAction;
using namespace Qt::StringLiterals;

namespace {

// Finds a column by comparing each column's field name in turn and gives -1 when no column shows
// the field, for example "Nr" in a grid set to show only Name and Ort.
int column(DataGrid& grid, const QString& field) {
    for (int c = 0; c < grid.gridModel().columnCount(); ++c)
        if (grid.gridModel().fieldAt(c) == field)
            return c;
    return -1;
}

// The text is put in past the box's check of typed keys, which the field's
// own check stands behind; what the box says is told once the editing it
// ended is through.
void type(QLineEdit& edit, const QString& text) {
    {
        // The blocker keeps signals such as textChanged from reaching any per-keystroke check
        // while the text is set; it ends with this block, so editingFinished below still gets
        // through.
        const QSignalBlocker unchecked(edit);
        edit.setText(text);
    }
    // QLineEdit::setText clears the modified flag, so without this an editor that only commits
    // modified text would take the new text as unchanged.
    edit.setModified(true);
    // Emitted by hand because no focus leaves the box in the test; processEvents then lets any
    // queued work and its messages finish before the caller asserts.
    Q_EMIT edit.editingFinished();
    QApplication::processEvents();
}

// Counts the table events a change runs through.
struct EventLog {
    // Each handler only counts, so a test can check, for example, that six changes to one record
    // began one edit.
    explicit EventLog(table::Table& t) {
        t.beforeEdit += [this](table::Table&) { ++edits; };
        t.beforePost += [this](table::Table&) { ++posts; };
        t.afterPost += [this](table::Table&) { ++afterPosts; };
    }
    int edits = 0, posts = 0, afterPosts = 0;
};

} // namespace

TEST_F(WidgetTest, GridEditPostsThroughTheTableWhenTheRowIsLeft) {
    EventLog log(*kunden);
    DataSource ds(*kunden);
    DataGrid grid(ds);
    auto& model = grid.gridModel();
    // Row 1 is record 2, so the edit also moves the table's cursor there, which the next lines
    // check.
    ASSERT_TRUE(model.setData(model.index(1, column(grid, "Name")), QStringLiteral("Brandt")));
    EXPECT_EQ(kunden->state(), table::TableState::Edit);
    EXPECT_EQ((*kunden)["Nr"].asInteger(), 2) << "editing a row makes it the current record";
    EXPECT_EQ(grid.currentIndex().row(), 1);
    EXPECT_EQ(model.index(1, column(grid, "Name")).data().toString(), QStringLiteral("Brandt"));
    EXPECT_EQ(storedValue(2, "Name").toString(), QStringLiteral("Berger"))
        << "not posted while on the row";

    // Leaving the edited row is what posts it: one beforeEdit and one beforePost, after which the
    // table is back in Browse on record 1.
    grid.setCurrentIndex(model.index(0, 0));
    EXPECT_EQ(log.edits, 1);
    EXPECT_EQ(log.posts, 1);
    EXPECT_EQ(storedValue(2, "Name").toString(), QStringLiteral("Brandt"));
    EXPECT_EQ(kunden->state(), table::TableState::Browse);
    EXPECT_EQ((*kunden)["Nr"].asInteger(), 1);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
}

TEST_F(WidgetTest, RecordRuleRefusingThePostKeepsTheGridOnTheEditedRow) {
    kunden->beforePost += [](table::Table& t) {
        if (t["Name"].asString().isEmpty())
            throw DbError(QStringLiteral("Name fehlt!"));
    };
    DataSource ds(*kunden);
    DataGrid grid(ds);
    auto& model = grid.gridModel();
    // An empty name makes the beforePost rule throw when the row is left below; the grid must then
    // refuse the move, keep the buffer and leave record 3 as stored.
    ASSERT_TRUE(model.setData(model.index(2, column(grid, "Name")), QString()));
    grid.setCurrentIndex(model.index(0, 0));
    EXPECT_EQ(errors, QStringList{QStringLiteral("Name fehlt!")});
    EXPECT_EQ(grid.currentIndex().row(), 2);
    EXPECT_EQ(kunden->state(), table::TableState::Edit);
    EXPECT_EQ(storedValue(3, "Name").toString(), QStringLiteral("Conrad"));
}

TEST_F(WidgetTest, GridInsertShowsANewRowUntilPostedOrCancelled) {
    DataSource ds(*kunden);
    DataGrid grid(ds);
    auto& model = grid.gridModel();
    // With three records an insert shows a fourth row, index 3, and makes it current; posting
    // keeps four rows, and a cancelled second insert drops the fifth row again.
    ds.insert();
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(grid.currentIndex().row(), 3);
    ASSERT_TRUE(model.setData(model.index(3, column(grid, "Nr")), 4));
    ASSERT_TRUE(model.setData(model.index(3, column(grid, "Name")), QStringLiteral("Dahl")));
    kunden->post();
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(storedValue(4, "Name").toString(), QStringLiteral("Dahl"));

    ds.insert();
    EXPECT_EQ(model.rowCount(), 5);
    kunden->cancel();
    EXPECT_EQ(model.rowCount(), 4);
}

TEST_F(WidgetTest, EditorsWriteTheirValuesAndTheTableEventsRun) {
    EventLog log(*kunden);
    DataSource ds(*kunden);
    widgets::DbEdit name(ds, "Name");
    widgets::DbEdit umsatz(ds, "Umsatz");
    widgets::DbCheckBox aktiv(ds, "Aktiv", QStringLiteral("&Aktiv"));
    widgets::DbDateEdit seit(ds, "Seit");
    widgets::DbSpinEdit anzahl(ds, "Anzahl");
    widgets::DbMemo notiz(ds, "Notiz");
    EXPECT_EQ(name.text(), QStringLiteral("Albers"));
    EXPECT_EQ(name.maxLength(), 20);
    EXPECT_EQ(anzahl.minimum(), -32768);
    EXPECT_EQ(anzahl.maximum(), 32767);

    type(name, QStringLiteral("Ahrens"));
    // Typed in German form, with dots grouping thousands and a comma before the decimals, so it
    // must be stored as 1234.5.
    type(umsatz, QStringLiteral("1.234,50"));
    aktiv.click();
    // Read as day.month.year, giving 1 February 2024, and shown back with two-digit day and month
    // as 01.02.2024.
    type(seit, QStringLiteral("1.2.2024"));
    anzahl.setValue(12);
    // setValue alone commits nothing; the spin box writes when its editing is finished.
    Q_EMIT anzahl.editingFinished();
    notiz.insertPlainText(QStringLiteral("Zeile 1\nZeile 2"));
    // The memo writes only on commit, so its text reaches the record before the post below.
    notiz.commit();
    EXPECT_EQ(log.edits, 1) << "one edit for all the changes of the record";
    EXPECT_EQ(seit.text(), QStringLiteral("01.02.2024")) << "shown again in the field's own form";
    kunden->post();
    EXPECT_EQ(log.posts, 1);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    EXPECT_EQ(storedValue(1, "Name").toString(), QStringLiteral("Ahrens"));
    EXPECT_DOUBLE_EQ(storedValue(1, "Umsatz").toDouble(), 1234.5);
    EXPECT_TRUE(storedValue(1, "Aktiv").toBool());
    EXPECT_EQ(storedValue(1, "Seit").toDate(), QDate(2024, 2, 1));
    EXPECT_EQ(storedValue(1, "Anzahl").toInt(), 12);
    EXPECT_EQ(storedValue(1, "Notiz").toString(), QStringLiteral("Zeile 1\nZeile 2"));

    // Moving the cursor reloads every editor from the new record: Berger has no Aktiv mark and no
    // Seit date.
    kunden->next();
    EXPECT_EQ(name.text(), QStringLiteral("Berger"));
    EXPECT_FALSE(aktiv.isChecked());
    EXPECT_TRUE(seit.text().isEmpty());
}

TEST_F(WidgetTest, LeavingAnEditorUnchangedStartsNoEdit) {
    EventLog log(*kunden);
    DataSource ds(*kunden);
    widgets::DbEdit name(ds, "Name");
    widgets::DbSpinEdit anzahl(ds, "Anzahl");
    // The same text as stored and a spin box left at its value must not start an edit, so the
    // table stays in Browse with no beforeEdit.
    type(name, QStringLiteral("Albers"));
    Q_EMIT anzahl.editingFinished();
    EXPECT_EQ(log.edits, 0);
    EXPECT_EQ(kunden->state(), table::TableState::Browse);
}

TEST_F(WidgetTest, ARuleChangingAnotherFieldShowsInItsEditor) {
    (*kunden)["Name"].onChange +=
        [](table::Field& f) { f.table()["Notiz"] = QStringLiteral("geändert"); };
    DataSource ds(*kunden);
    widgets::DbEdit name(ds, "Name");
    widgets::DbMemo notiz(ds, "Notiz");
    // The Name change fires the rule that writes Notiz, and the memo must show that value without
    // being touched.
    type(name, QStringLiteral("Ahrens"));
    EXPECT_EQ(notiz.toPlainText(), QStringLiteral("geändert"));
}

TEST_F(WidgetTest, AFieldRuleRefusingAValueEndsTheEditItBegan) {
    (*kunden)["Anzahl"].onValidate += [](table::Field& f) {
        if (f.asInteger() < 0)
            throw DbError(QStringLiteral("Die Anzahl darf nicht negativ sein."));
    };
    DataSource ds(*kunden);
    widgets::DbEdit anzahl(ds, "Anzahl");
    // The onValidate rule throws for -3; the edit the box started is undone, so the table returns
    // to Browse, while the box keeps the text.
    type(anzahl, QStringLiteral("-3"));
    EXPECT_EQ(errors, QStringList{QStringLiteral("Die Anzahl darf nicht negativ sein.")});
    EXPECT_EQ(kunden->state(), table::TableState::Browse);
    EXPECT_EQ(anzahl.text(), QStringLiteral("-3")) << "the typed text stays for correcting";
}

// A record another workstation holds: the message names who holds it and
// where, and the typed text does not stay in the box, where a later commit
// would store it once the lock is gone.
TEST_F(WidgetTest, TextTypedIntoARecordAnotherWorkstationHoldsIsNotKept) {
    QTemporaryDir net;
    table::Database::Options o;
    o.syncToDisk = false;
    // Both connections share one session directory, so a lock taken by "anna" at BUERO2 through
    // the second connection is seen by "bernd" on the fixture's database.
    db->setSession(std::make_shared<table::Session>(net.path(), QStringLiteral("bernd")));
    auto elsewhere = table::Database::open(dir.path(), o);
    elsewhere->setSession(std::make_shared<table::Session>(
        net.path(), QStringLiteral("anna"), table::Session::Options{.host = u"BUERO2"_s}));
    table::Table held(elsewhere, QStringLiteral("Kunden.DB"));
    held.open();
    // The other workstation holds record 1 in edit; the table here, opened after, stands on the
    // same record.
    held.edit(); // Albers
    table::Table mine(db, QStringLiteral("Kunden.DB"));
    mine.open();
    EventLog log(mine);
    DataSource ds(mine);
    widgets::DbEdit name(ds, "Name");

    type(name, QStringLiteral("Ahrens"));
    // The message has two lines, joined by a carriage return; the box is reset to the stored name
    // and its modified flag cleared, so nothing typed is left for a later commit.
    EXPECT_EQ(errors, QStringList{u"Der Datensatz ist von Benutzer \"anna\" am Arbeitsplatz "
                                  u"\"BUERO2\" gesperrt.\rIhre Eingabe wurde nicht übernommen."_s});
    EXPECT_EQ(name.text(), QStringLiteral("Albers"));
    EXPECT_FALSE(name.isModified());
    EXPECT_EQ(mine.state(), table::TableState::Browse);

    // Once the lock is gone, leaving the box stores nothing typed before.
    held.cancel();
    // With the lock gone, finishing the editing again finds nothing modified and stores nothing.
    Q_EMIT name.editingFinished();
    QApplication::processEvents();
    EXPECT_EQ(mine.state(), table::TableState::Browse);
    EXPECT_EQ(storedValue(1, "Name").toString(), QStringLiteral("Albers"));
    // What is typed now is taken.
    type(name, QStringLiteral("Ahrens"));
    mine.post();
    EXPECT_EQ(storedValue(1, "Name").toString(), QStringLiteral("Ahrens"));
    // Only the lock message from the first attempt was reported; the later typing went through
    // without error.
    EXPECT_EQ(errors.size(), 1);
}

// Values a field cannot take are refused at the widget with the table's German
// message; the record is not even put into edit mode.
struct BadInput {
    const char* field;
    const char* text;
    const char* message;
};

// Runs the same checks once for each BadInput value listed below.
class BadInputTest : public WidgetTest, public ::testing::WithParamInterface<BadInput> {};

TEST_P(BadInputTest, IsRefusedWithAMessageAndNothingPosted) {
    const BadInput& c = GetParam();
    EventLog log(*kunden);
    DataSource ds(*kunden);
    DataGrid grid(ds);
    const QString field = QString::fromUtf8(c.field);
    const QVariant before = storedValue(1, field);

    // setData refuses the text with exactly one message and gives false, so the grid starts no
    // edit.
    EXPECT_FALSE(grid.gridModel().setData(grid.gridModel().index(0, column(grid, field)),
                                          QString::fromUtf8(c.text)));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QString::fromUtf8(c.message))) << errors[0].toStdString();

    widgets::DbEdit edit(ds, field);
    // The box check runs only when the box can hold the text; "Ein viel zu langer Name" has 23
    // characters, more than Name's maxLength of 20, so that case checks the grid alone.
    if (edit.maxLength() >= int(strlen(c.text))) {
        // Past what the box lets through as it is typed, to the field's own check.
        edit.setValidator(nullptr);
        type(edit, QString::fromUtf8(c.text));
        ASSERT_EQ(errors.size(), 2);
        EXPECT_EQ(errors[1], errors[0]);
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.text)) << "the typed text stays for correcting";
    }
    EXPECT_EQ(kunden->state(), table::TableState::Browse);
    EXPECT_EQ(log.edits, 0);
    EXPECT_EQ(log.posts, 0);
    EXPECT_EQ(storedValue(1, field), before);
}

// 40000 and -32769 lie just outside -32768 to 32767, the Anzahl range the spin box showed;
// 31.02.2024 names a day that February lacks.
INSTANTIATE_TEST_SUITE_P(
    Fields, BadInputTest,
    ::testing::Values(
        BadInput{"Anzahl", "abc", "'abc' ist kein gültiger Wert für das Feld Anzahl."},
        BadInput{"Anzahl", "40000", "außerhalb des Bereichs von Anzahl"},
        BadInput{"Anzahl", "-32769", "außerhalb des Bereichs von Anzahl"},
        BadInput{"Ort", "3000000000", "außerhalb des Bereichs von Ort"},
        BadInput{"Umsatz", "zwölf", "kein gültiger Wert für das Feld Umsatz"},
        BadInput{"Seit", "31.02.2024", "\"31.02.2024\" ist kein gültiges Datum!"},
        BadInput{"Name", "Ein viel zu langer Name", "Der Text ist zu lang für das Feld Name"}));

TEST_F(WidgetTest, RichTextIsEditedInPlaceAndStoredAsRtf) {
    DataSource ds(*kunden);
    widgets::DbRichEdit brief(ds, "Brief");
    EXPECT_TRUE(brief.toPlainText().isEmpty());
    // Text is inserted straight into the document, with "Grüße" in bold, so the editor must carry
    // the formatting, not just plain text, into the field.
    QTextCursor cursor(brief.document());
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText(QStringLiteral("Sehr geehrte Damen, "));
    cursor.insertText(QStringLiteral("Grüße"), bold);
    brief.commit();
    kunden->post();
    const QString stored = storedValue(1, "Brief").toString();
    EXPECT_TRUE(stored.startsWith(QStringLiteral("{\\rtf"))) << stored.toStdString();

    kunden->next();
    EXPECT_TRUE(brief.toPlainText().isEmpty());
    kunden->prior();
    EXPECT_EQ(brief.toPlainText(), QStringLiteral("Sehr geehrte Damen, Grüße"));
    QTextCursor inside(brief.document());
    // "Sehr geehrte Damen, " is 20 characters, so position 3 looks at the plain "h"; position 23
    // below looks at the "ü" of the bold "Grüße".
    inside.setPosition(3); // the format of the character before the position
    EXPECT_NE(inside.charFormat().fontWeight(), QFont::Bold);
    inside.setPosition(23);
    EXPECT_EQ(inside.charFormat().fontWeight(), QFont::Bold)
        << "the formatting survives the round trip";
}

TEST_F(WidgetTest, ImageShowsAPictureFieldAndSaysSoForBytesThatAreNone) {
    QImage red(8, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // An 8 by 4 red image encoded as PNG in memory gives record 1 real picture bytes; record 2
    // gets bytes no image format reads.
    red.save(&buffer, "PNG");
    kunden->edit();
    (*kunden)["Logo"] = png;
    kunden->post();
    kunden->next();
    kunden->edit();
    (*kunden)["Logo"] = QByteArray("kein Bild");
    kunden->post();
    kunden->first();

    DataSource ds(*kunden);
    widgets::DbImage logo(ds, "Logo");
    EXPECT_TRUE(logo.hasPicture());
    kunden->next();
    EXPECT_FALSE(logo.hasPicture());
    EXPECT_EQ(logo.text(), QStringLiteral("Kein Bild"));
    // Record 3 has an empty Logo, which shows no text at all, unlike the unreadable bytes of
    // record 2.
    kunden->next();
    EXPECT_FALSE(logo.hasPicture());
    EXPECT_TRUE(logo.text().isEmpty()) << "an empty field shows nothing";
}

TEST_F(WidgetTest, GridKeysPostCancelInsertAndDelete) {
    DataSource ds(*kunden);
    DataGrid grid(ds);
    auto& model = grid.gridModel();
    grid.setFocus();
    ASSERT_TRUE(model.setData(model.index(0, column(grid, "Name")), QStringLiteral("Ahrens")));
    // Escape cancels the edit and the cell shows the stored name again; Return afterwards posts a
    // new change.
    QTest::keyClick(&grid, Qt::Key_Escape);
    EXPECT_EQ(kunden->state(), table::TableState::Browse);
    EXPECT_EQ(model.index(0, column(grid, "Name")).data().toString(), QStringLiteral("Albers"));

    ASSERT_TRUE(model.setData(model.index(0, column(grid, "Name")), QStringLiteral("Ahrens")));
    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_EQ(storedValue(1, "Name").toString(), QStringLiteral("Ahrens"));

    QTest::keyClick(&grid, Qt::Key_Insert);
    EXPECT_EQ(kunden->state(), table::TableState::Insert);
    // Escape also cancels an insert, so the grid is back to three rows.
    QTest::keyClick(&grid, Qt::Key_Escape);
    EXPECT_EQ(model.rowCount(), 3);

    kunden->setRecNo(2);
    // Ctrl+Delete asks first; the fixture answers the question, after which record 2 is gone and
    // two rows remain.
    QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(questions, QStringList{QStringLiteral("Datensatz löschen?")});
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_FALSE(storedValue(2, "Name").isValid());
}

// Plain Entf deletes nothing and says so: what deletes, or why nothing may be
// deleted here.
TEST_F(WidgetTest, PlainDeleteInAGridSaysWhyNothingHappens) {
    QStringList infos;
    widgets::setInfoPresenter([&infos](QWidget*, const QString& m) { infos.append(m); });
    // The destructor puts the default presenter back even when a check fails, so later tests show
    // info as usual.
    struct Reset {
        ~Reset() { widgets::setInfoPresenter({}); }
    } reset;
    DataSource ds(*kunden);
    DataGrid grid(ds);
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Delete);
    EXPECT_EQ(infos, QStringList{QStringLiteral("Einen Datensatz löschen Sie mit Strg+Entf.")});
    // Once Delete is refused, plain Delete reports the refusal as an error instead of the hint
    // about Ctrl+Delete, and still deletes nothing.
    ds.setRightsCheck([](EditAction a) { return a != EditAction::Delete; });
    QTest::keyClick(&grid, Qt::Key_Delete);
    EXPECT_EQ(errors,
              QStringList{QStringLiteral("In dieser Liste werden keine Datensätze gelöscht.")});
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(kunden->recordCount(), 3);
}

// Typing into a cell its user may not change says why; a list that only
// shows its rows keeps its keys for finding a row.
TEST_F(WidgetTest, TypingIntoACellWithoutTheRightSaysWhy) {
    QStringList refusals;
    // Default rights apply to every data source made while they are set: the check refuses Edit
    // and the refusal records a message, then throws Abort.
    DataSource::setDefaultRights(
        {[](const DataSource&, EditAction a) { return a != EditAction::Edit; },
         [&refusals](const DataSource&, EditAction) {
             refusals << QStringLiteral("ändern fehlt");
             throw Abort{};
         }});
    struct Reset {
        ~Reset() { DataSource::setDefaultRights({}); }
    } reset;
    DataSource ds(*kunden);
    DataGrid grid(ds);
    grid.setFocus();
    grid.setCurrentIndex(grid.gridModel().index(0, column(grid, "Name")));
    // Each typed key tries to start an edit, so two keys give two refusals and the stored name
    // stays.
    QTest::keyClicks(&grid, QStringLiteral("Xy"));
    EXPECT_EQ(refusals,
              (QStringList{QStringLiteral("ändern fehlt"), QStringLiteral("ändern fehlt")}));
    EXPECT_EQ(storedValue(1, "Name").toString(), QStringLiteral("Albers"));
    refusals.clear();
    // With every action refused the grid is only a list and keeps typed keys for finding a row, so
    // no refusal is asked for.
    ds.setRightsCheck([](EditAction) { return false; });
    QTest::keyClicks(&grid, QStringLiteral("B"));
    EXPECT_TRUE(refusals.isEmpty());
    EXPECT_TRUE(errors.isEmpty());
}
