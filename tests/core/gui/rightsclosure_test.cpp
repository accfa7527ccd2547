// Closed by default: a module window takes the function of the entry that
// opened it (windows it opens take that function, or a declared action's);
// a data source nobody declared takes the function's rights, and any write
// while a module window is open needs a change right of the current
// window's function, unless a declared action's passed check writes it for
// that window. The refusal is the gate's information box and nothing is
// written; work tables, temporary tables and writes with no module window
// open are not asked. Where nothing can be changed, "Übernehmen" and the
// "Abbrechen" beside it are grey.
#include "core/framefixture.h"
#include "core/gui/mainform.h"
#include "core/gui/previewrights.h"
#include "core/gui/rightsclosure.h"
#include "core/gui/rightsgate.h"
#include "core/moduleentries.h"
#include "core/rights/rights.h"
#include "platform/errors.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbedit.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Kind = MessagePresenter::Kind;

namespace {

// Function 10 ("Objektverwaltung"), the function of the entry "Objekte".
constexpr int kObjects = 10;
const QString kObjectsEntry = u"TF_Objekt"_s;

class Closure : public frametest::ProgramDirFixture {
protected:
    void SetUp() override {
        ProgramDirFixture::SetUp();
        m_saved = CurrentUser;
        CurrentUser = TUserRec();
        CurrentUser.rights.set(kObjects, rbView | rbPrint);
        ASSERT_TRUE(m_dir.isValid());
        table::Database::Options options;
        options.syncToDisk = false;
        db = table::Database::open(m_dir.path(), options);
        table::TableDef def;
        def.name = u"Objekte.DB"_s;
        def.fields = {{"O_Nr", table::FieldType::Integer, 0},
                      {"O_Name", table::FieldType::String, 20}};
        db->createTable(def);
        def.name = u"Tmppr001.DB"_s;
        db->createTable(def);
        db->execSql(u"INSERT INTO Objekte VALUES(1, 'Park')"_s);
        InstallRightsClosure();
    }
    void TearDown() override {
        RemoveRightsClosure();
        db.reset();
        CurrentUser = m_saved;
        ProgramDirFixture::TearDown();
    }

    // The window an entry of function 10 opens, shown beside the test.
    std::unique_ptr<QDialog> openModuleWindow() {
        auto window = std::make_unique<QDialog>();
        ModuleDispatcher dispatcher;
        dispatcher.setOpener(kObjectsEntry, [&] { window->show(); });
        EXPECT_EQ(dispatcher.run(kObjectsEntry), ModuleDispatcher::Outcome::Opened);
        return window;
    }
    QString nameOf(int nr) {
        return db->selectValue(u"SELECT O_Name FROM Objekte WHERE O_Nr = ?"_s, {nr}).toString();
    }
    bool renamed(const QString& name) {
        table::Table t(db, u"Objekte.DB"_s);
        t.open();
        try {
            t.edit();
            t[u"O_Name"_s] = name;
            t.post();
            return true;
        } catch (const Abort&) {
            return false;
        }
    }
    static void grant(quint8 bits) {
        CurrentUser.rights.set(kObjects, quint8(CurrentUser.rights.at(kObjects) | bits));
    }

    std::shared_ptr<table::Database> db;

private:
    TUserRec m_saved;
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(Closure, AWindowTakesItsEntrysFunctionAndPassesItToTheWindowsItOpens) {
    const auto window = openModuleWindow();
    EXPECT_EQ(WindowFunction(window.get()), kObjects);
    QDialog picker(window.get());
    picker.show();
    EXPECT_EQ(WindowFunction(&picker), kObjects);
    // A declared action's window takes the action's function.
    QDialog note(window.get());
    CurrentUser.rights.set(18, rbView);
    RightsGate::checked({18, rbView}, [&] { note.show(); });
    EXPECT_EQ(WindowFunction(&note), 18);
}

TEST_F(Closure, AWriteInAModuleWindowNeedsAChangeRightOfItsFunction) {
    {
        // No module window open: the program's start-up repairs are nobody's.
        EXPECT_TRUE(renamed(u"Start"_s));
    }
    const auto window = openModuleWindow();
    EXPECT_FALSE(renamed(u"Schloss"_s));
    EXPECT_EQ(nameOf(1), u"Start"_s);
    EXPECT_EQ(presenter.texts(Kind::Info), QStringList{RefusalText(EditRightOf(kObjects))});
    // Any other way of writing is refused the same way.
    EXPECT_THROW(db->execSql(u"DELETE FROM Objekte"_s), Abort);
    EXPECT_EQ(db->selectValue(u"SELECT count(*) FROM Objekte"_s).toInt(), 1);
    // Work tables and the connection's temporary tables are the window's own.
    db->execSql(u"INSERT INTO Tmppr001 VALUES(7, 'Druck')"_s);
    db->execSql(u"CREATE TEMP TABLE Vorschau(Wert INTEGER)"_s);
    db->execSql(u"INSERT INTO temp.Vorschau VALUES(1)"_s);
    grant(rbEdit);
    EXPECT_TRUE(renamed(u"Schloss"_s));
    EXPECT_EQ(nameOf(1), u"Schloss"_s);
}

TEST_F(Closure, ADeclaredActionWritesForItsWindowButNotForTheWindowsItOpens) {
    const auto window = openModuleWindow();
    QWidget* const windowWidget = window.get();
    QApplication::setActiveWindow(windowWidget);
    TakePermittedWrites();
    bool printCounted = false;
    RightsGate::checked(PrintRightOf(kObjects), [&] { printCounted = renamed(u"gedruckt"_s); });
    EXPECT_TRUE(printCounted);
    const QList<PermittedWrite> permitted = TakePermittedWrites();
    ASSERT_FALSE(permitted.isEmpty());
    EXPECT_EQ(permitted.first().need, PrintRightOf(kObjects));
    EXPECT_EQ(permitted.first().table, u"Objekte"_s);
    // A window the action opens has rights of its own.
    bool writtenInside = true;
    RightsGate::checked(PrintRightOf(kObjects), [&] {
        QDialog preview(windowWidget);
        QTimer::singleShot(0, &preview, [&] {
            writtenInside = renamed(u"Vorschau"_s);
            preview.reject();
        });
        preview.exec();
    });
    EXPECT_FALSE(writtenInside);
    EXPECT_EQ(nameOf(1), u"gedruckt"_s);
}

TEST_F(Closure, AFieldNobodyDeclaredIsReadOnlyWithoutTheRightAndSaysWhy) {
    const auto window = openModuleWindow();
    table::Table t(db, u"Objekte.DB"_s);
    t.open();
    widgets::DataSource source(t);
    widgets::DbEdit name(source, u"O_Name"_s, window.get());
    name.show();
    EXPECT_TRUE(name.isReadOnly());
    EXPECT_THROW(source.insert(), Abort);
    EXPECT_EQ(presenter.texts(Kind::Info), QStringList{RefusalText(CreateRightOf(kObjects))});
    grant(rbEdit);
    widgets::DataSource::rightsChanged();
    EXPECT_FALSE(name.isReadOnly());
    // A source a declaration opens writes with its own rights.
    CurrentUser.rights.set(kObjects, rbView);
    source.setRightsCheck([](widgets::EditAction) { return true; });
    source.startEdit();
    t[u"O_Name"_s] = u"Erklärt"_s;
    t.post();
    EXPECT_EQ(nameOf(1), u"Erklärt"_s);
}

TEST_F(Closure, PostAndCancelAreGreyWhereNothingCanBeChanged) {
    auto window = std::make_unique<QDialog>();
    auto* post = new QPushButton(u"Überneh&men"_s, window.get());
    auto* cancel = new QPushButton(u"&Abbrechen"_s, window.get());
    auto dialog = std::make_unique<QDialog>(window.get());
    auto* close = new QPushButton(u"&Abbrechen"_s, dialog.get());
    ModuleDispatcher dispatcher;
    dispatcher.setOpener(kObjectsEntry, [&] { window->show(); });
    dispatcher.run(kObjectsEntry);
    dialog->show();
    EXPECT_FALSE(post->isEnabled());
    EXPECT_FALSE(cancel->isEnabled());
    post->setEnabled(true);
    EXPECT_FALSE(post->isEnabled()) << "the window cannot give it back";
    EXPECT_TRUE(close->isEnabled()) << "a dialog's own Abbrechen closes it";
    window->hide();
    grant(rbEdit);
    window->show();
    EXPECT_TRUE(post->isEnabled());
    EXPECT_TRUE(cancel->isEnabled());
}

// The main window's own work (its activation's bookkeeping: the tours'
// next dates) is the program's, though a module window is open beside it.
TEST_F(Closure, TheMainWindowsActivationWorkIsTheProgramsOwn) {
    ModuleDispatcher dispatcher;
    TF_LumoMain main(dispatcher);
    bool written = false;
    main.setActivationWork([&](bool) { written = renamed(u"Aktiviert"_s); });
    const auto window = openModuleWindow();
    main.FormActivate();
    EXPECT_TRUE(written);
    EXPECT_EQ(nameOf(1), u"Aktiviert"_s);
    EXPECT_FALSE(renamed(u"Fenster"_s)) << "the window's own writes are still asked";
}

// A preview that opens over no window (the form choice before it has just
// closed) takes the print right of the module window the user works in,
// not none at all.
TEST_F(Closure, APreviewOpenedOverNoWindowTakesThePrintRightOfTheModuleWindow) {
    EXPECT_EQ(PreviewPrintRightOf(nullptr), std::nullopt) << "no module window open";
    const auto window = openModuleWindow();
    auto* print = new QPushButton(u"Druck"_s, window.get());
    RightsGate::of(*window).button(print, PrintRightOf(kObjects), [] {});
    EXPECT_EQ(PreviewPrintRightOf(nullptr), PrintRightOf(kObjects));
    EXPECT_TRUE(PreviewOutputRefusal(nullptr).isEmpty()) << "the user may print objects";
}
