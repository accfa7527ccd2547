/*
 * Tests for the data-bound widgets over the fixture's customer and place tables. Each test wraps a
 * table in a DataSource, binds widgets to its fields and drives them as a user would: emitting
 * activated or editingFinished, clicking navigator buttons, pressing keys. It then checks both
 * what the widget shows and what storedValue reads back from the file. The fixture's `answer`
 * decides each yes/no question, while `questions` and `errors` collect what was asked and shown.
 * The error logger, info presenter, row owners, default rights and rich-edit opener are global, so
 * every test that sets one resets it before it ends.
 */
#include "platform/table/rowowners.h"
#include "platform/table/tableerror.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbcheckbox.h"
#include "platform/widgets/dbcombobox.h"
#include "platform/widgets/dbdateedit.h"
#include "platform/widgets/dbedit.h"
#include "platform/widgets/dblookupcombobox.h"
#include "platform/widgets/dbmemo.h"
#include "platform/widgets/dbnavigator.h"
#include "platform/widgets/dbrichedit.h"
#include "platform/widgets/dbspinedit.h"
#include "platform/widgets/recordpositionlabel.h"
#include "platform/widgets/userprompts.h"
#include "widgetfixture.h"

#include <QTest>
#include <QToolButton>
#include <stdexcept>

using widgets::DataSource;
using widgets::DbNavigator;
using widgets::EditAction;

// The box lists the three place rows and shows the OName of the row whose ONr equals the
// customer's Ort field. The first customer shows Köln and the second Bonn.
TEST_F(WidgetTest, LookupComboStoresTheKeyAndShowsTheText) {
    DataSource dsOrte(*orte);
    DataSource ds(*kunden);
    widgets::DbLookupComboBox box(ds, "Ort");
    box.setLookup(dsOrte, "ONr", "OName");
    ASSERT_EQ(box.count(), 3);
    EXPECT_EQ(box.currentText(), QStringLiteral("Köln"));
    kunden->next();
    EXPECT_EQ(box.currentText(), QStringLiteral("Bonn"));

    const int aachen = box.findText(QStringLiteral("Aachen"));
    box.setCurrentIndex(aachen);
    // Emitting activated stands for the user's pick. The test expects it to write Aachen's key, 3,
    // into the customer's Ort field before any post.
    Q_EMIT box.activated(aachen);
    EXPECT_EQ((*kunden)["Ort"].asInteger(), 3);
    kunden->post();
    EXPECT_EQ(storedValue(2, "Ort").toInt(), 3);
    EXPECT_EQ(box.currentText(), QStringLiteral("Aachen"));

    // A key without a row in the list shows nothing rather than a wrong text.
    kunden->edit();
    (*kunden)["Ort"] = 99;
    // The key 99 is set on the table directly. After notifyRecordChanged the box is expected to
    // select no item (index -1), since no place row has that key.
    ds.notifyRecordChanged();
    EXPECT_EQ(box.currentIndex(), -1);
    // Cancel discards the 99, so the stored key 3 shows as Aachen again below.
    kunden->cancel();

    // A new place appears in the list once posted.
    addPlace(4, QStringLiteral("Düren"));
    // A place posted after the box was bound is expected in its list without calling setLookup
    // again, and the current choice stays Aachen.
    EXPECT_EQ(box.count(), 4);
    EXPECT_EQ(box.currentText(), QStringLiteral("Aachen"));
}

// Item i shows the i-th text and stores the i-th value, so choosing "zwei" stores 2 and a stored 2
// shows "zwei".
TEST_F(WidgetTest, ComboStoresTheValueOfTheChosenText) {
    DataSource ds(*kunden);
    widgets::DbComboBox box(ds, "Anzahl");
    box.setItems({QStringLiteral("keine"), QStringLiteral("eine"), QStringLiteral("zwei")},
                 {0, 1, 2});
    // The first customer's Anzahl is null, and no item maps to null.
    EXPECT_EQ(box.currentIndex(), -1) << "a null field chooses nothing";
    Q_EMIT box.activated(2);
    EXPECT_EQ((*kunden)["Anzahl"].asInteger(), 2);
    kunden->post();
    kunden->next();
    // The second customer's Anzahl matches none of the values, so nothing is chosen.
    EXPECT_EQ(box.currentIndex(), -1);
    kunden->prior();
    // Returning to the posted record maps its stored 2 back to the text "zwei".
    EXPECT_EQ(box.currentText(), QStringLiteral("zwei"));
}

TEST_F(WidgetTest, NavigatorMovesInsertsAndDeletesAfterAsking) {
    DataSource ds(*kunden);
    DbNavigator nav(ds);
    widgets::RecordPositionLabel position(ds);
    // The label counts from 1. Prior is disabled on the first record, and Next on the last.
    EXPECT_EQ(position.text(), QStringLiteral("Datensatz 1 von 3"));
    EXPECT_FALSE(nav.button(DbNavigator::Prior)->isEnabled());
    nav.button(DbNavigator::Last)->click();
    EXPECT_EQ((*kunden)["Nr"].asInteger(), 3);
    EXPECT_EQ(position.text(), QStringLiteral("Datensatz 3 von 3"));
    EXPECT_FALSE(nav.button(DbNavigator::Next)->isEnabled());
    nav.button(DbNavigator::Prior)->click();
    EXPECT_EQ((*kunden)["Nr"].asInteger(), 2);

    nav.button(DbNavigator::Insert)->click();
    // While inserting, the label shows no position. Post is enabled and Insert is disabled until
    // the new record is posted or cancelled.
    EXPECT_EQ(position.text(), QStringLiteral("Neuer Datensatz"));
    EXPECT_TRUE(nav.button(DbNavigator::Post)->isEnabled());
    EXPECT_FALSE(nav.button(DbNavigator::Insert)->isEnabled());
    (*kunden)["Nr"] = 4;
    (*kunden)["Name"] = QStringLiteral("Dahl");
    nav.button(DbNavigator::Post)->click();
    EXPECT_EQ(storedValue(4, "Name").toString(), QStringLiteral("Dahl"));
    // After the post the new record is current and counted: 4 of 4.
    EXPECT_EQ(position.text(), QStringLiteral("Datensatz 4 von 4"));

    // A false answer is a "Nein" to the delete question, so the record stays.
    answer = false;
    nav.button(DbNavigator::Delete)->click();
    EXPECT_EQ(questions, QStringList{QStringLiteral("Datensatz löschen?")});
    EXPECT_EQ(kunden->recordCount(), 4) << "'Nein' deletes nothing";
    answer = true;
    nav.button(DbNavigator::Delete)->click();
    EXPECT_EQ(kunden->recordCount(), 3);
    EXPECT_FALSE(storedValue(4, "Name").isValid());
    // Neither delete nor the post may have shown an error box.
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
}

TEST_F(WidgetTest, NavigatorPostShowsTheRuleMessageAndKeepsTheEdit) {
    // This rule refuses a post whose Name is empty. The inserted record has no name, so the Post
    // click below fails.
    kunden->beforePost += [](table::Table& t) {
        if (t["Name"].asString().isEmpty())
            throw DbError(QStringLiteral("Name fehlt!"));
    };
    DataSource ds(*kunden);
    DbNavigator nav(ds);
    nav.button(DbNavigator::Insert)->click();
    nav.button(DbNavigator::Post)->click();
    // The navigator shows the rule's message instead of letting the exception escape. The record
    // stays in Insert so the user can fill in the name.
    EXPECT_EQ(errors, QStringList{QStringLiteral("Name fehlt!")});
    EXPECT_EQ(kunden->state(), table::TableState::Insert);
    nav.button(DbNavigator::Cancel)->click();
    EXPECT_EQ(kunden->state(), table::TableState::Browse);
    // Cancel drops the unposted record, and the count is back to 3.
    EXPECT_EQ(kunden->recordCount(), 3);
}

// What an action's error box shows is also handed to the error logger, with
// its kind; a refusal and the silent abort are not errors and are not kept.
TEST_F(WidgetTest, ErrorsAnActionEndsWithAreKeptByTheLogger) {
    using widgets::ErrorKind;
    QList<std::pair<ErrorKind, QString>> logged;
    // Each logged entry pairs the error kind with the message the box showed.
    widgets::setErrorLogger([&logged](ErrorKind kind, const QString& m) {
        logged.append({kind, m});
    });
    kunden->beforePost += [](table::Table&) { throw DbError(QStringLiteral("Name fehlt!")); };
    DataSource ds(*kunden);
    DbNavigator nav(ds);
    nav.button(DbNavigator::Insert)->click();
    // The rule's DbError is logged as a Database error.
    nav.button(DbNavigator::Post)->click();
    // Any other exception inside guarded is logged as a Program error with its text.
    widgets::guarded(nullptr, [] { throw std::runtime_error("Index außerhalb"); });
    QStringList infos;
    widgets::setInfoPresenter([&infos](QWidget*, const QString& m) { infos.append(m); });
    // A Refusal goes to the info presenter only: it is neither an error box nor logged.
    widgets::guarded(nullptr, [] { throw Refusal(QStringLiteral("Bitte erst speichern.")); });
    widgets::setInfoPresenter({});
    EXPECT_EQ(infos, QStringList{QStringLiteral("Bitte erst speichern.")});
    // Abort shows nothing and logs nothing.
    widgets::guarded(nullptr, [] { throw Abort{}; });
    widgets::setErrorLogger({});
    const QList<std::pair<ErrorKind, QString>> expected{
        {ErrorKind::Database, QStringLiteral("Name fehlt!")},
        {ErrorKind::Program, QStringLiteral("Index außerhalb")}};
    EXPECT_EQ(logged, expected);
    // The error boxes showed exactly the two messages the logger kept.
    EXPECT_EQ(errors,
              (QStringList{QStringLiteral("Name fehlt!"), QStringLiteral("Index außerhalb")}));
    // Cancel drops the insert left pending by the refused post.
    nav.button(DbNavigator::Cancel)->click();
}

// A refused input asks for other input and is no fault of the database: it
// is shown but not kept. A fault (a file that cannot be written) is kept.
TEST_F(WidgetTest, ARefusedInputIsShownButNotKeptAsADatabaseFault) {
    using widgets::ErrorKind;
    QList<std::pair<ErrorKind, QString>> logged;
    widgets::setErrorLogger([&logged](ErrorKind kind, const QString& m) {
        logged.append({kind, m});
    });
    const QString taken = QStringLiteral("Die eingegebene Nummmer ist bereits vergeben!");
    const QString readOnly = QStringLiteral("Die Datei \"Kunden\" kann nicht geschrieben werden.");
    // A RefusedInput from a rule is shown in an error box but never logged.
    kunden->beforePost += [&taken](table::Table&) { throw RefusedInput(taken); };
    DataSource ds(*kunden);
    DbNavigator nav(ds);
    nav.button(DbNavigator::Insert)->click();
    nav.button(DbNavigator::Post)->click();
    nav.button(DbNavigator::Cancel)->click();
    widgets::guarded(nullptr, [] {
        // The message is the prefix followed by the field name, "'x' ist kein gültiger Wert für
        // K_Nr". It is shown but not logged.
        throw table::TableError::refusedValue(QStringLiteral("'x' ist kein gültiger Wert für "),
                                              QStringLiteral("K_Nr"), QString());
    });
    widgets::guarded(nullptr,
                     [&readOnly] { throw table::TableError(table::TableError::Other, readOnly); });
    widgets::setErrorLogger({});
    EXPECT_EQ(logged, (QList<std::pair<ErrorKind, QString>>{{ErrorKind::Database, readOnly}}));
    EXPECT_EQ(errors, (QStringList{taken, QStringLiteral("'x' ist kein gültiger Wert für K_Nr"),
                                   readOnly}));
}

// What a list never does, and what another workstation's delete left behind
// (a customer's place deleted there meanwhile, the customer himself deleted
// there), is refused and shown, but it is no fault of the database: the log
// keeps none of it.
TEST_F(WidgetTest, RefusalsOfAListAndOfAnotherWorkstationsDeleteAreNotKeptAsFaults) {
    using widgets::ErrorKind;
    QList<std::pair<ErrorKind, QString>> logged;
    widgets::setErrorLogger([&logged](ErrorKind kind, const QString& m) {
        logged.append({kind, m});
    });
    const QString placeGone = QStringLiteral(
        "Der Eintrag wurde nicht gespeichert: Der gewählte Datensatz (Ort 2) ist nicht mehr "
        "vorhanden.");
    // Registers Kunden.Ort as pointing at Orte.ONr, with a builder for the refusal text. For the
    // value 2 it yields exactly placeGone.
    table::addRowOwner({QStringLiteral("Kunden"),
                        QStringLiteral("Ort"),
                        QStringLiteral("Orte"),
                        QStringLiteral("ONr"),
                        [](const QVariant& v) {
                            return QStringLiteral("Der Eintrag wurde nicht gespeichert: Der "
                                                  "gewählte Datensatz (Ort %1) ist nicht mehr "
                                                  "vorhanden.")
                                .arg(v.toInt());
                        },
                        {}});
    struct Owners {
        // The destructor clears the registry even when an ASSERT below returns from the test
        // early.
        ~Owners() { table::clearRowOwners(); }
    } owners;
    DataSource ds(*kunden);
    // This source refuses deleting and allows everything else.
    ds.setRightsCheck([](EditAction a) { return a != EditAction::Delete; });
    widgets::DataGrid grid(ds);
    DbNavigator nav(ds);
    // These second cursors on the same files stand in for another workstation's writes.
    table::Table elsewhere(db, QStringLiteral("Orte.DB"));
    elsewhere.open();
    table::Table customersElsewhere(db, QStringLiteral("Kunden.DB"));
    customersElsewhere.open();

    // Ctrl+Delete in the grid asks the source to delete. The rights check refuses it, which gives
    // the first message.
    QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
    kunden->edit();
    (*kunden)["Ort"] = 2;
    ASSERT_TRUE(elsewhere.locate({QStringLiteral("ONr")}, {2}));
    elsewhere.deleteRecord();
    // Place 2 was deleted after the customer chose it, so the post is refused with the owner's
    // message.
    nav.button(DbNavigator::Post)->click();
    kunden->edit();
    (*kunden)["Name"] = QStringLiteral("Alberts");
    ASSERT_TRUE(customersElsewhere.locate({QStringLiteral("Nr")}, {1}));
    customersElsewhere.deleteRecord();
    // The customer being edited was deleted through the other cursor, so the post is refused as
    // deleted by another user.
    nav.button(DbNavigator::Post)->click();
    widgets::setErrorLogger({});

    ASSERT_EQ(errors.size(), 3) << errors.join('|').toStdString();
    EXPECT_EQ(errors[0], QStringLiteral("In dieser Liste werden keine Datensätze gelöscht."));
    EXPECT_EQ(errors[1], placeGone);
    EXPECT_EQ(errors[2],
              QStringLiteral("Der Datensatz wurde von einem anderen Benutzer gelöscht."));
    // The streamed message is only evaluated when the check fails, so logged.first() is never
    // reached on an empty list.
    EXPECT_TRUE(logged.isEmpty()) << logged.first().second.toStdString();
    // None of the refusals removed a row. The drop from 3 to 2 is the customer deleted through the
    // other cursor.
    EXPECT_EQ(kunden->recordCount(), 2);
}

// Read-only tables and rights that say no leave the widgets unable to change
// anything, and asking the source directly is refused with a message.
struct Permission {
    // Used as the test-name suffix of each case.
    const char* name;
    bool readOnly;
    // What the rights check answers for editing, inserting and deleting.
    bool edit, insert, del;
};

class PermissionTest : public WidgetTest, public ::testing::WithParamInterface<Permission> {};

TEST_P(PermissionTest, WidgetsOfferOnlyWhatIsAllowed) {
    const Permission& p = GetParam();
    kunden->setReadOnly(p.readOnly);
    DataSource ds(*kunden);
    ds.setRightsCheck([&p](EditAction a) {
        return a == EditAction::Edit ? p.edit : a == EditAction::Insert ? p.insert : p.del;
    });
    // A read-only table overrides any right, so each action is possible only when the table is
    // writable and the check says yes.
    const bool edit = !p.readOnly && p.edit;
    const bool insert = !p.readOnly && p.insert;
    const bool del = !p.readOnly && p.del;

    widgets::DbEdit name(ds, "Name");
    widgets::DbCheckBox aktiv(ds, "Aktiv");
    widgets::DbDateEdit seit(ds, "Seit");
    widgets::DbSpinEdit anzahl(ds, "Anzahl");
    widgets::DbMemo notiz(ds, "Notiz");
    widgets::DataGrid grid(ds);
    DbNavigator nav(ds);
    EXPECT_EQ(!name.isReadOnly(), edit);
    EXPECT_EQ(aktiv.isEnabled(), edit);
    EXPECT_EQ(!seit.isReadOnly(), edit);
    EXPECT_EQ(!anzahl.isReadOnly(), edit);
    EXPECT_EQ(!notiz.isReadOnly(), edit);
    // Column 1 of the grid's first row must be editable exactly when editing is allowed.
    EXPECT_EQ(bool(grid.gridModel().flags(grid.gridModel().index(0, 1)) & Qt::ItemIsEditable),
              edit);
    EXPECT_EQ(nav.button(DbNavigator::Edit)->isEnabled(), edit);
    EXPECT_EQ(nav.button(DbNavigator::Insert)->isEnabled(), insert);
    EXPECT_EQ(nav.button(DbNavigator::Delete)->isEnabled(), del);

    // setData returns true only when the edit is allowed. When it succeeds the table enters Edit,
    // which the cancel below discards, so Albers stays stored.
    EXPECT_EQ(grid.gridModel().setData(grid.gridModel().index(0, 1), QStringLiteral("Neu")), edit);
    if (!edit) {
        EXPECT_EQ(kunden->state(), table::TableState::Browse);
        // Asking the source directly past a refusal throws rather than quietly doing nothing.
        EXPECT_THROW(ds.startEdit(), DbError);
    }
    kunden->cancel();
    if (!insert) {
        EXPECT_THROW(ds.insert(), DbError);
    }
    if (!del) {
        EXPECT_THROW(ds.deleteRecord(), DbError);
        // A delete refused by rights or read-only must fail before the confirmation question is
        // asked.
        EXPECT_TRUE(questions.isEmpty()) << "a refused delete asks nothing";
    }
    EXPECT_EQ(kunden->recordCount(), 3);
    EXPECT_EQ(storedValue(1, "Name").toString(), QStringLiteral("Albers"));
}

TEST_P(PermissionTest, RightsGivenLaterReachTheWidgets) {
    const Permission& p = GetParam();
    kunden->setReadOnly(p.readOnly);
    DataSource ds(*kunden);
    widgets::DbEdit name(ds, "Name");
    // Without a check, only the table's read-only flag decides.
    EXPECT_EQ(name.isReadOnly(), p.readOnly);
    // Setting a check after the widget exists must change its read-only state at once.
    ds.setRightsCheck([&p](EditAction a) { return a == EditAction::Edit ? p.edit : true; });
    EXPECT_EQ(!name.isReadOnly(), !p.readOnly && p.edit);
}

INSTANTIATE_TEST_SUITE_P(Cases, PermissionTest,
                         ::testing::Values(Permission{"everything", false, true, true, true},
                                           Permission{"readOnlyTable", true, true, true, true},
                                           Permission{"noRights", false, false, false, false},
                                           Permission{"editOnly", false, true, false, false},
                                           Permission{"noDelete", false, true, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Deleting every row leaves nothing to edit, so typing into a field has to start a new record.
TEST_F(WidgetTest, EditingAnEmptyTableStartsANewRecordWhenInsertingIsAllowed) {
    kunden->first();
    while (!kunden->isEmpty())
        kunden->deleteRecord();
    DataSource ds(*kunden);
    ds.setRightsCheck([](EditAction a) { return a != EditAction::Insert; });
    widgets::DbEdit name(ds, "Name");
    // With inserting refused the field is read-only, even though editing itself is allowed.
    EXPECT_TRUE(name.isReadOnly()) << "an empty table needs the insert right";
    ds.setRightsCheck({});
    EXPECT_FALSE(name.isReadOnly());
    name.setText(QStringLiteral("Erster"));
    name.setModified(true);
    // Setting the text, marking it modified and emitting editingFinished mimic the user leaving
    // the field.
    Q_EMIT name.editingFinished();
    EXPECT_EQ(kunden->state(), table::TableState::Insert);
}

TEST_F(WidgetTest, NavigatorMovingOnPostsTheChangedRecord) {
    DataSource ds(*kunden);
    DbNavigator nav(ds);
    widgets::DbEdit name(ds, "Name");
    name.setText(QStringLiteral("Ahrens"));
    name.setModified(true);
    Q_EMIT name.editingFinished();
    // Typing into a bound field starts an edit of the current record, which disables the Edit
    // button.
    ASSERT_EQ(kunden->state(), table::TableState::Edit);
    EXPECT_FALSE(nav.button(DbNavigator::Edit)->isEnabled());
    ASSERT_TRUE(nav.button(DbNavigator::Next)->isEnabled());
    // Moving on posts the pending edit first, then moves, so Ahrens is stored and the field shows
    // the next customer.
    nav.button(DbNavigator::Next)->click();
    EXPECT_EQ((*kunden)["Nr"].asInteger(), 2);
    EXPECT_EQ(name.text(), QStringLiteral("Berger"));
    EXPECT_EQ(storedValue(1, "Name").toString(), QStringLiteral("Ahrens"));
}

TEST_F(WidgetTest, SourcesOfOneTableComeAndGoIndependently) {
    {
        DataSource kept(*kunden);
        widgets::RecordPositionLabel position(kept);
        for (int i = 0; i < 3; ++i) {
            // Each passing source binds, follows one move and is destroyed. The kept label must
            // keep working after they go.
            DataSource passing(*kunden);
            widgets::DbEdit name(passing, "Name");
            kunden->next();
            EXPECT_EQ(name.text(), (*kunden)["Name"].asString());
        }
        kunden->first();
        EXPECT_EQ(position.text(), QStringLiteral("Datensatz 1 von 3"));
    }
    // A table object made anew (the same address may come back) gets its own handlers.
    kunden.reset();
    // A source bound before open must still follow the new table's moves.
    kunden = std::make_unique<table::Table>(db, QStringLiteral("Kunden.DB"));
    DataSource fresh(*kunden);
    widgets::DbEdit name(fresh, "Name");
    kunden->open();
    kunden->last();
    EXPECT_EQ(name.text(), QStringLiteral("Conrad"));
}

// A source without a check of its own takes the default rights the program
// installs (the rights of its window's function): asked with the source, so
// that it can find the window its widgets show in. Its refusal comes first,
// before the source's own read-only or "nothing here" reasons.
TEST_F(WidgetTest, ASourceWithoutItsOwnCheckTakesTheDefaultRightsOfItsWidgetsWindow) {
    QWidget window;
    DataSource ds(*kunden);
    widgets::DbEdit name(ds, "Name", &window);
    QList<const QWidget*> askedFor;
    struct Reset {
        ~Reset() { DataSource::setDefaultRights({}); }
    } reset;
    widgets::DataSource::setDefaultRights(
        {[&](const DataSource& s, EditAction a) {
             askedFor.append(s.boundWidget() ? s.boundWidget()->window() : nullptr);
             return a == EditAction::Edit;
         },
         [](const DataSource&, EditAction) { throw DbError(QStringLiteral("Recht fehlt")); }});
    // The default allows editing, so the bound field is editable.
    EXPECT_FALSE(name.isReadOnly());
    EXPECT_TRUE(askedFor.contains(&window));
    try {
        // Inserting is refused by the default, so its message is the one thrown.
        ds.insert();
        ADD_FAILURE() << "the insert is refused";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Recht fehlt"));
    }
    // A check of its own stands instead of the default.
    ds.setRightsCheck([](EditAction) { return false; });
    // The source's own check refuses everything, so the field turns read-only despite the default.
    EXPECT_TRUE(name.isReadOnly());
    widgets::DataSource::setDefaultRights({});
    try {
        ds.deleteRecord();
        ADD_FAILURE() << "the delete is refused";
    } catch (const DbError& e) {
        // With no default installed, the source's own check refuses the delete with its own
        // message.
        EXPECT_EQ(e.message(), QStringLiteral("In dieser Liste werden keine Datensätze gelöscht."));
    }
    EXPECT_EQ(kunden->recordCount(), 3);
}

// A field that cannot be changed looks it, and looks as before once it can:
// a line, a memo and a rich-text box alike.
TEST_F(WidgetTest, AFieldThatCannotBeChangedLooksReadOnly) {
    DataSource ds(*kunden);
    widgets::DbEdit name(ds, "Name");
    widgets::DbMemo memo(ds, "Notiz");
    widgets::DbRichEdit rich(ds, "Notiz");
    const QList<QWidget*> fields{&name, &memo, &rich};
    QList<QColor> normal;
    // Records each field's normal Base colour, so it can be compared once the field is editable
    // again.
    for (QWidget* field : fields)
        normal.append(field->palette().color(QPalette::Active, QPalette::Base));
    ds.setRightsCheck([](EditAction) { return false; });
    EXPECT_TRUE(name.isReadOnly());
    for (QWidget* field : fields)
        EXPECT_EQ(field->palette().color(QPalette::Active, QPalette::Base),
                  field->palette().color(QPalette::Disabled, QPalette::Window))
            << field->metaObject()->className();
    ds.setRightsCheck({});
    EXPECT_FALSE(name.isReadOnly());
    for (qsizetype i = 0; i < fields.size(); ++i)
        EXPECT_EQ(fields[i]->palette().color(QPalette::Active, QPalette::Base), normal[i])
            << fields[i]->metaObject()->className();
    // A box that opens the long-text editor on a click is read-only in place,
    // yet looks like a field that can be changed.
    const widgets::RichEditOpener previous =
        widgets::SetRichEditOpener([](widgets::DbRichEdit&) {});
    widgets::DbRichEdit opening(ds, "Notiz");
    EXPECT_TRUE(opening.isReadOnly());
    EXPECT_EQ(opening.palette().color(QPalette::Active, QPalette::Base), normal.last());
    // Restores the opener that was installed before the test.
    widgets::SetRichEditOpener(previous);
}
