/*
 * Tests the actions a FieldForm attaches to fields from their FieldDecl: a pick callback opened by
 * double-click or Alt+W, the edit-rights check that runs before it, a lookup combo whose chosen
 * row copies values into other fields, and sameLine layout. Each test builds a DataSource over the
 * fixture's kunden table, declares fields, and drives the editors with QTest. It then checks the
 * callback's calls, the table values or the fixture's errors list.
 */
#include "platform/errors.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbedit.h"
#include "platform/widgets/dblookupcombobox.h"
#include "platform/widgets/fieldform.h"
#include "widgetfixture.h"

#include <QApplication>
#include <QTest>

using widgets::DataSource;
using widgets::FieldDecl;
using widgets::FieldForm;
using widgets::FieldKind;

TEST_F(WidgetTest, PickOpensOnDoubleClickAndAltWAndShowsItsErrors) {
    DataSource ds(*kunden);
    QStringList picked;
    FieldDecl name{.caption = "N&ame", .field = "Name"};
    // The picker records the editor's class per call and throws on the third, so the test sees two
    // opens followed by the thrown text in errors instead of an exception escaping the event loop.
    name.pick = [&](QWidget& editor) {
        picked << editor.metaObject()->className();
        if (picked.size() == 3)
            throw DbError(QStringLiteral("Keine Auswahl möglich"));
    };
    FieldForm form(ds, {name, {.caption = "&Nummer", .field = "Nr"}});
    form.show();
    QWidget* editor = form.editor("Name");
    QTest::mouseDClick(editor, Qt::LeftButton);
    QTest::keyClick(editor, Qt::Key_W, Qt::AltModifier);
    // Double-click and Alt+W reach the same DbEdit, so its class name appears twice.
    EXPECT_EQ(picked, (QStringList{"widgets::DbEdit", "widgets::DbEdit"}));
    QTest::keyClick(editor, Qt::Key_W, Qt::AltModifier);
    EXPECT_EQ(errors, QStringList{"Keine Auswahl möglich"});
    // A field without a picker edits on a double-click as before.
    QTest::mouseDClick(form.editor("Nr"), Qt::LeftButton);
    // Still three, because the throwing call appended before it threw and Nr's double-click called
    // no picker.
    EXPECT_EQ(picked.size(), 3);
}

// A pick writes into the record: without the edit right the refusal comes
// before the picker, which never opens; a row being added was allowed when
// it started and picks as before.
TEST_F(WidgetTest, APickIsRefusedBeforeItOpensWithoutTheEditRight) {
    DataSource ds(*kunden);
    // Only Insert is allowed, so on a browsed row each gesture hits the refusal, whose text lands
    // in errors once per gesture.
    ds.setRightsCheck([](widgets::EditAction a) { return a == widgets::EditAction::Insert; });
    ds.setRightsRefusal([](widgets::EditAction) { throw DbError(QStringLiteral("ändern fehlt")); });
    int picks = 0;
    FieldDecl name{.caption = "N&ame", .field = "Name"};
    name.pick = [&picks](QWidget&) { ++picks; };
    FieldForm form(ds, {name});
    form.show();
    QWidget* editor = form.editor("Name");
    QTest::mouseDClick(editor, Qt::LeftButton);
    QTest::keyClick(editor, Qt::Key_W, Qt::AltModifier);
    EXPECT_EQ(picks, 0);
    EXPECT_EQ(errors, (QStringList{"ändern fehlt", "ändern fehlt"}));
    // The insert starts a row the check allows, so the next double-click reaches the picker.
    ds.insert();
    QTest::mouseDClick(editor, Qt::LeftButton);
    EXPECT_EQ(picks, 1);
    ds.table().cancel();
}

TEST_F(WidgetTest, ChosenListRowFillsTheCopiedFields) {
    DataSource places(*orte);
    DataSource ds(*kunden);
    FieldDecl ort{.caption = "&Ort", .field = "Ort", .kind = FieldKind::LookupCombo};
    ort.lookup = &places;
    ort.lookupKey = "ONr";
    ort.lookupText = "OName";
    // Maps a column of the chosen list row to a record field; choosing Bonn should set Ort to its
    // key 2 and Name to Bonn.
    ort.lookupCopies = {{"OName", "Name"}};
    FieldForm form(ds, {ort, {.caption = "N&ame", .field = "Name"}});
    auto* box = form.editorAs<widgets::DbLookupComboBox>("Ort");
    ASSERT_NE(box, nullptr);
    const int bonn = box->findText("Bonn");
    ASSERT_GE(bonn, 0);
    box->setCurrentIndex(bonn);
    // The copy is driven by activated, which a user's choice emits; the test emits it by hand
    // after setting the index.
    Q_EMIT box->activated(bonn);
    EXPECT_TRUE(kunden->isEditing());
    EXPECT_EQ(kunden->value("Ort").toInt(), 2);
    EXPECT_EQ(kunden->value("Name").toString(), QStringLiteral("Bonn"));
    EXPECT_EQ(form.editorAs<widgets::DbEdit>("Name")->text(), QStringLiteral("Bonn"));
    kunden->cancel();
}

TEST_F(WidgetTest, SameLineFieldsShareTheirLine) {
    DataSource ds(*kunden);
    // Name has sameLine, so it goes to the right of Nr on Nr's row; it has no caption, so it gets
    // no label.
    FieldForm form(ds, {{.caption = "&Nummer", .field = "Nr", .width = 6},
                        {.field = "Name", .sameLine = true},
                        {.caption = "An&zahl", .field = "Anzahl"}});
    form.resize(400, 200);
    form.show();
    // Lets the layout place the editors before their positions are compared.
    QApplication::processEvents();
    EXPECT_EQ(form.editor("Nr")->y(), form.editor("Name")->y());
    EXPECT_LT(form.editor("Nr")->x(), form.editor("Name")->x());
    EXPECT_GT(form.editor("Anzahl")->y(), form.editor("Nr")->y());
    EXPECT_EQ(form.label("Name"), nullptr);
}
