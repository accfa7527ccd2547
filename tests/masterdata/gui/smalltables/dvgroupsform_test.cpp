/*
 * Tests the document groups form. The fixture builds a temporary folder holding "prog" and
 * "vorlagen", points the global program directory at "prog", and replaces the folder dialog with a
 * script. The script records each start folder in asked and answers with chosenFolder. onGroup
 * opens the form through its menu opener and works on one group. It checks that timer work is
 * paused while the form is open, and that timer work resumes and the shared table is closed after
 * the form closes. TearDown restores the dialogs and the program directory that SetUp replaced.
 */
#include "core/data/dbhelpers.h"
#include "core/files/programdirs.h"
#include "core/rightsfixture.h"
#include "masterdata/gui/docforms.h"
#include "masterdata/gui/smalltables/dvgroupsform.h"
#include "masterdata/gui/tableformfixture.h"
#include "platform/table/table.h"
#include "platform/widgets/fieldform.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The groups a new client starts with, the folder dialog scripted.
class DvGroupsForm : public formtest::TableFormTest {
protected:
    // Gives the user all rights on function 35 for the lifetime of each test.
    const rightstest::LoggedInUser user{{35, rbAllRights}};
    void SetUp() override {
        TableFormTest::SetUp();
        ASSERT_TRUE(files.isValid());
        // The canonical form of the temporary path is the base for every expected path below.
        root = QDir(files.path()).canonicalPath();
        QDir(root).mkpath(u"prog"_s);
        QDir(root).mkpath(u"vorlagen"_s);
        // Saves the global program directory so that TearDown can put it back. SetDocFileDialogs
        // likewise returns the dialogs it replaces.
        m_programDir = ProgramDir;
        SetProgramDir(root + u"/prog"_s);
        // Only the folder chooser is scripted, and the first member is left empty. The path cases
        // treat an empty answer as a cancel.
        m_dialogs = SetDocFileDialogs({{}, [this](QWidget*, const QString& dir) {
                                           asked << dir;
                                           return chosenFolder;
                                       }});
    }
    void TearDown() override {
        // Restores in the reverse order of SetUp.
        SetDocFileDialogs(m_dialogs);
        ProgramDir = m_programDir;
        TableFormTest::TearDown();
    }
    // Opens the form, runs work on the group with key id and closes it.
    void onGroup(int id, const std::function<void(TF_TableForm&)>& work) {
        // whenFormShown runs the first lambda once the second one has shown the form, and it
        // yields false if no form appeared.
        ASSERT_TRUE(whenFormShown(
            [&](TF_TableForm& form) {
                EXPECT_FALSE(dm->IsTimerWorkEnabled());
                EXPECT_TRUE(form.table().locate({u"DG_ID"_s}, {id}));
                work(form);
                form.close();
            },
            [] { ShowDvGroupsForm(); }));
        EXPECT_TRUE(dm->IsTimerWorkEnabled());
        EXPECT_FALSE(dm->TabDvGroups().isOpen());
    }
    // Reads the group through a fresh cursor and returns an empty list when the key is missing, so
    // a missing copy is caught. The path is read as text and appended last, which is why tests use
    // last() for it.
    QVariantList stored(int id) {
        auto t = open(u"DVgroups.DB"_s);
        if (!t->locate({u"DG_ID"_s}, {id}))
            return {};
        QVariantList values;
        for (const char* f : {"DG_Type", "DG_Name", "DG_Mask", "DG_Prefix", "DG_Suffix"})
            values << t->field(QString::fromLatin1(f)).value();
        values << FieldText(*t, u"DG_Defpath"_s);
        return values;
    }

    QTemporaryDir files;
    QString root;
    QStringList asked;
    QString chosenFolder;

private:
    QString m_programDir;
    DocFileDialogs m_dialogs;
};

TEST_F(DvGroupsForm, CopyDiffersOnlyInItsKey) {
    {
        // The block closes this cursor before the form opens.
        auto t = open(u"DVgroups.DB"_s);
        ASSERT_TRUE(t->locate({u"DG_ID"_s}, {2}));
        t->edit();
        t->field(u"DG_Defpath"_s) = root + u"/vorlagen/"_s;
        t->post();
    }
    // The key is computed before the copy, and the copy is expected to take it.
    const int next = keyAfterLargest(u"DVgroups.DB"_s, u"DG_ID"_s);
    onGroup(2, [](TF_TableForm& form) {
        ASSERT_NE(form.contextMenu(), nullptr);
        const QList<QAction*> items = form.contextMenu()->actions();
        // The menu must hold exactly two entries: the copy and the cancel entry.
        ASSERT_EQ(items.size(), 2);
        EXPECT_EQ(items[1]->text(), u"Abbrechen"_s);
        EXPECT_EQ(items[0]->text(), u"Gruppe kopieren"_s);
        items[0]->trigger();
        // The copy is posted at once, so the form is not left in edit state.
        EXPECT_FALSE(form.table().isEditing());
    });
    EXPECT_FALSE(stored(next).isEmpty());
    // Each compared field, the path included, must equal the original's, so only the key differs.
    EXPECT_EQ(stored(next), stored(2));
    EXPECT_EQ(stored(2).last().toString(), root + u"/vorlagen/"_s);
    EXPECT_TRUE(presenter.boxes.isEmpty());
}

// "weg" is never created. The cases are: a stored folder that exists opens the dialog there,
// without the trailing slash. A missing or empty stored folder starts the dialog in the program
// directory. A chosen folder is stored with a trailing slash added. A cancel keeps the stored
// path.
TEST_F(DvGroupsForm, PathChoiceStartsInTheStoredFolderOrElseTheProgramDirectory) {
    const struct {
        QString stored;
        QString chosen;
        QString start;
        QString result;
    } cases[] = {
        {root + u"/vorlagen/"_s, root + u"/prog"_s, root + u"/vorlagen"_s, root + u"/prog/"_s},
        {root + u"/weg/"_s, root + u"/vorlagen"_s, root + u"/prog"_s, root + u"/vorlagen/"_s},
        {QString(), root + u"/vorlagen/"_s, root + u"/prog"_s, root + u"/vorlagen/"_s},
        {root + u"/weg/"_s, QString(), root + u"/prog"_s, root + u"/weg/"_s}, // cancelled
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toStdString() + " -> " + c.chosen.toStdString());
        asked.clear();
        chosenFolder = c.chosen;
        onGroup(3, [&](TF_TableForm& form) {
            // Any open edit is cancelled first, so the stored path is written and posted before
            // the double-click.
            if (form.table().isEditing())
                form.table().cancel();
            form.table().edit();
            form.table()[u"DG_Defpath"_s] = c.stored;
            form.table().post();
            // As the user reaches it: a double-click on the field.
            auto* edit = form.fields()->editorAs<QLineEdit>(u"DG_Defpath"_s);
            ASSERT_NE(edit, nullptr);
            QTest::mouseDClick(edit, Qt::LeftButton);
            // The form enters edit state only when a folder was chosen.
            EXPECT_EQ(form.table().isEditing(), !c.chosen.isEmpty());
        });
        // The dialog must be asked exactly once, with the expected start folder.
        EXPECT_EQ(asked, QStringList{c.start});
        EXPECT_EQ(stored(3).last().toString(), c.result);
    }
}

} // namespace
