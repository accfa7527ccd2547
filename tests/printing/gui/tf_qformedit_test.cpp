/*
 * Drives TF_QformEdit, the print-form manager window, through its buttons and keys against the
 * system and user form tables of the fixture database. open() builds cursors with
 * MakePrintFormCursors, opens both, shows and activates the window so that key clicks reach it,
 * and moves the system cursor to a form type. The user grid then lists that type's user rows.
 * Tests cover the grids, button states by row, edit and rights, id allocation that skips existing
 * layout files, delete, head copy and import, the designer call, and a path from a designer save
 * to the printed output.
 */
#include "core/data/worktables/layoutfiles.h"
#include "core/gui/modaldriver.h"
#include "designerfixture.h"
#include "platform/report/pagemodel.h"
#include "platform/report/paginator.h"
#include "platform/report/report.h"
#include "platform/table/table.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbedit.h"
#include "printing/forms/printformmanager.h"
#include "printing/forms/reportentry.h"
#include "printing/gui/tf_qformedit.h"
#include "printing/gui/tf_repgen.h"

#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Kind = MessagePresenter::Kind;
using printingtest::kTestFormType;

class QformEditTest : public printingtest::DesignerFixture {
protected:
    void TearDown() override {
        // The window was built from the cursors' tables, so it is destroyed before they are.
        form.reset();
        cursors = {};
        DesignerFixture::TearDown();
    }

    // Writes only the catalogue row, unprotected and with the file name LayoutFileName gives for
    // the id; no layout file is created.
    void addUserForm(int id, int type, const QString& comment) {
        addRow(QStringLiteral("QrFrmDef.DB"), {{QStringLiteral("QF_ID"), id},
                                               {QStringLiteral("Q_FormType"), type},
                                               {QStringLiteral("Q_Protect"), false},
                                               {QStringLiteral("Q_Filename"), LayoutFileName(id)},
                                               {QStringLiteral("Q_Comment"), comment}});
    }
    // The manager, shown and active so that its keys reach it, on a form type.
    TF_QformEdit& open(int formType) {
        // Fresh cursors on each open, so a reopened window starts from the current table contents.
        cursors = MakePrintFormCursors();
        cursors.system->open();
        cursors.user->open();
        form = std::make_unique<TF_QformEdit>(*cursors.system, *cursors.user);
        form->show();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        selectType(formType);
        return *form;
    }
    // Scans the system table from its first row and stops on the first row of the type. The
    // manager follows the system cursor, so moving it switches the user list. If no row matches,
    // the cursor is left at eof.
    void selectType(int formType) {
        table::Table& system = *cursors.system;
        for (system.first(); !system.eof(); system.next())
            if (system.value(QStringLiteral("Q_FormType")).toInt() == formType)
                return;
        ADD_FAILURE() << "no form type " << formType;
    }
    // Asserts that the button exists and is enabled, so clicking a disabled button fails the test
    // instead of doing nothing.
    void click(const QString& caption) {
        QPushButton* b = form->button(caption);
        ASSERT_NE(b, nullptr) << caption.toStdString();
        ASSERT_TRUE(b->isEnabled()) << caption.toStdString();
        b->click();
    }
    bool enabled(const QString& caption) { return form->button(caption)->isEnabled(); }
    // Reads column 0 of the user grid, which holds the form descriptions.
    QStringList userRows() {
        QStringList rows;
        QAbstractItemModel* model = form->userGrid()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            rows << model->index(row, 0).data().toString();
        return rows;
    }
    table::Table& user() { return *cursors.user; }
    // Id of the current user row, which follows new, copy and selection.
    int userId() { return user().value(QStringLiteral("QF_ID")).toInt(); }

    PrintFormCursors cursors;
    std::unique_ptr<TF_QformEdit> form;
};

TEST_F(QformEditTest, TheCatalogueShowsTheUserFormsOfTheSelectedType) {
    addUserForm(10001, 10000, QStringLiteral("Rechnung mit Logo"));
    addUserForm(10002, 10000, QStringLiteral("Rechnung schlicht"));
    addUserForm(12001, 12000, QStringLiteral("Angebot"));
    TF_QformEdit& f = open(10000);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Druckformulare verwalten"));
    QAbstractItemModel* systemModel = f.systemGrid()->model();
    EXPECT_EQ(systemModel->headerData(0, Qt::Horizontal).toString(),
              QStringLiteral("Grundformular"));
    EXPECT_TRUE(f.systemGrid()->font().bold());
    // Sorted by name, system rows only.
    QStringList names;
    // Only the first name is checked against a locale-aware sort.
    for (int row = 0; row < systemModel->rowCount(); ++row)
        names << systemModel->index(row, 0).data().toString();
    EXPECT_TRUE(names.contains(QStringLiteral("Rechnungsformular")));
    EXPECT_FALSE(names.contains(QStringLiteral("Angebot")));
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return a.localeAwareCompare(b) < 0; });
    EXPECT_EQ(names.first(), sorted.first());

    EXPECT_EQ(f.userGrid()->model()->headerData(0, Qt::Horizontal).toString(),
              QStringLiteral("Benutzerdefinierte Formulare"));
    EXPECT_EQ(userRows(), (QStringList{QStringLiteral("Rechnung mit Logo"),
                                       QStringLiteral("Rechnung schlicht")}));
    // The file-name field follows the current user row, which starts on 10001.
    EXPECT_EQ(f.fileNameField()->text(), QStringLiteral("ORM10001.QFD"));
    selectType(12000);
    EXPECT_EQ(userRows(), QStringList{QStringLiteral("Angebot")});
    EXPECT_EQ(f.fileNameField()->text(), QStringLiteral("ORM12001.QFD"));
    selectType(13000);
    // Type 13000 has no user forms.
    EXPECT_TRUE(userRows().isEmpty());
}

TEST_F(QformEditTest, ButtonsFollowTheCurrentRowTheEditAndTheRights) {
    addUserForm(10001, 10000, QStringLiteral("Rechnung"));
    // Opening on a type without user rows disables every row-bound button, while New, Import and
    // Info stay available.
    open(13000);
    for (const char* caption :
         {"&Kopieren", "&Bearbeiten", "Kopf-Kopie", "&Löschen", "Überneh&men", "&Abbrechen"})
        EXPECT_FALSE(enabled(QString::fromUtf8(caption))) << caption;
    EXPECT_TRUE(enabled(QStringLiteral("&Neu")));
    EXPECT_TRUE(enabled(QStringLiteral("&Importieren")));
    EXPECT_TRUE(enabled(QStringLiteral("&?Info?")));
    // The layouts' backup waits for the data-safety side.
    QPushButton* backup = form->button(QStringLiteral("Formular-Layouts sichern"));
    EXPECT_FALSE(backup->isEnabled());
    EXPECT_EQ(
        backup->toolTip(),
        QStringLiteral("Noch nicht verfügbar: wartet auf die Sicherung der Formular-Layouts."));

    selectType(10000);
    for (const char* caption : {"&Kopieren", "&Bearbeiten", "Kopf-Kopie", "&Löschen"})
        EXPECT_TRUE(enabled(QString::fromUtf8(caption))) << caption;
    // While a new row is being edited, Übernehmen and Abbrechen open up and Kopieren closes, but
    // Bearbeiten stays enabled.
    click(QStringLiteral("&Neu"));
    EXPECT_TRUE(enabled(QStringLiteral("Überneh&men")));
    EXPECT_TRUE(enabled(QStringLiteral("&Abbrechen")));
    EXPECT_FALSE(enabled(QStringLiteral("&Kopieren")));
    EXPECT_TRUE(enabled(QStringLiteral("&Bearbeiten")));
    click(QStringLiteral("&Abbrechen"));
    EXPECT_FALSE(enabled(QStringLiteral("&Abbrechen")));
    // Closed so that the next open is built under the reduced right.
    form.reset();

    // Read right only: nothing that writes.
    CurrentUser.rights.set(61, rbView);
    open(10000);
    for (const char* caption :
         {"&Neu", "&Kopieren", "&Importieren", "&Bearbeiten", "Kopf-Kopie", "&Löschen"})
        EXPECT_FALSE(enabled(QString::fromUtf8(caption))) << caption;
}

TEST_F(QformEditTest, NewRowsTakeTheNextIdAndAreSavedByF10) {
    // The orphan file for 10002 has no row, yet the new row skips it. Neither an id with a row
    // (10001) nor one with a file (10002) is reused, so the next id is 10003.
    writeLayout(QStringLiteral("ORM10002.QFD"), QStringLiteral("FRMTITLE:verwaist\r\n"));
    addUserForm(10001, 10000, QStringLiteral("Rechnung"));
    TF_QformEdit& f = open(10000);
    click(QStringLiteral("&Neu"));
    EXPECT_EQ(userId(), 10003);
    EXPECT_EQ(f.fileNameField()->text(), QStringLiteral("ORM10003.QFD"));
    EXPECT_TRUE(f.userGrid()->hasFocus());
    // The user types the description into the grid: the first key opens the
    // cell's editor, which takes the rest; F10 saves it with the row.
    QTest::keyClick(f.userGrid(), 'R');
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("echnung kurz"));
    QTest::keyClick(&f, Qt::Key_F10);
    EXPECT_FALSE(user().isEditing());
    EXPECT_EQ(userRows(),
              (QStringList{QStringLiteral("Rechnung"), QStringLiteral("Rechnung kurz")}));
    // No layout file yet: the designer's first save makes it.
    EXPECT_FALSE(QFile::exists(QrfdDir + QStringLiteral("ORM10003.QFD")));
}

TEST_F(QformEditTest, ACopyCancelledByAltBackspaceLeavesItsFileForTheNextIdToSkip) {
    addUserForm(10001, 10000, QStringLiteral("Rechnung"));
    writeLayout(QStringLiteral("ORM10001.QFD"), QStringLiteral("FRMTITLE:Rechnung\r\n"));
    TF_QformEdit& f = open(10000);
    // The copy takes the next id and the source's description, and already writes its layout file.
    click(QStringLiteral("&Kopieren"));
    EXPECT_EQ(userId(), 10002);
    EXPECT_EQ(user().value(QStringLiteral("Q_Comment")).toString(), QStringLiteral("Rechnung"));
    // Alt+Backspace cancels the edit and drops the row, but the copied file stays. The next New
    // therefore gets 10003.
    QTest::keyClick(&f, Qt::Key_Backspace, Qt::AltModifier);
    EXPECT_FALSE(user().isEditing());
    EXPECT_EQ(userRows(), QStringList{QStringLiteral("Rechnung")});
    EXPECT_TRUE(QFile::exists(QrfdDir + QStringLiteral("ORM10002.QFD")));
    click(QStringLiteral("&Neu"));
    EXPECT_EQ(userId(), 10003);
}

TEST_F(QformEditTest, DeleteAsksThenRemovesRowAndLayout) {
    addUserForm(10001, 10000, QStringLiteral("Rechnung"));
    writeLayout(QStringLiteral("ORM10001.QFD"), QStringLiteral("FRMTITLE:Rechnung\r\n"));
    open(10000);
    // Each delete asks the same question: "no" keeps the row, and "yes" removes both the row and
    // its layout file, leaving nothing to delete.
    presenter.answers = {false};
    click(QStringLiteral("&Löschen"));
    EXPECT_EQ(userRows(), QStringList{QStringLiteral("Rechnung")});
    presenter.answers = {true};
    click(QStringLiteral("&Löschen"));
    EXPECT_EQ(presenter.texts(Kind::Question), (QStringList{QStringLiteral("Datensatz löschen?"),
                                                            QStringLiteral("Datensatz löschen?")}));
    EXPECT_TRUE(userRows().isEmpty());
    EXPECT_FALSE(QFile::exists(QrfdDir + QStringLiteral("ORM10001.QFD")));
    EXPECT_FALSE(enabled(QStringLiteral("&Löschen")));
}

TEST_F(QformEditTest, HeadCopyByTypeAndImportRefreshesTheList) {
    addUserForm(37001, 37000, QStringLiteral("Liste"));
    open(37000);
    // Head copy is refused for type 37000 with an error message.
    click(QStringLiteral("Kopf-Kopie"));
    EXPECT_EQ(presenter.texts(Kind::Error),
              QStringList{QStringLiteral("Funktion ist für dieses Formular nicht erlaubt!")});

    // Layouts from another directory appear under their type at once.
    const QString other = path(QStringLiteral("andere/"));
    QDir().mkpath(other);
    QFile file(other + QStringLiteral("ORM37005.QFD"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("FRMTITLE:Importiert\r\n");
    file.close();
    // The directory prompt is replaced, and two answers are queued for the import's questions. The
    // imported ORM37005 file appears at once under type 37000, described by its FRMTITLE.
    form->setDirectoryChooser([other] { return other; });
    presenter.answers = {true, false};
    click(QStringLiteral("&Importieren"));
    EXPECT_EQ(presenter.texts(Kind::Info),
              QStringList{QStringLiteral("Es wurde 1 Layout importiert!")});
    EXPECT_EQ(userRows(), (QStringList{QStringLiteral("Liste"), QStringLiteral("Importiert")}));
}

TEST_F(QformEditTest, EditPostsTheRowAndOpensTheDesignerBesideTheManager) {
    TF_QformEdit& f = open(10000);
    f.move(100, 50);
    QStringList calls;
    // The designer call is captured with type, description, layout path and position, and checks
    // that the row was posted before the designer opens.
    f.setDesigner([&](int type, const QString& title, const QString& layout, int left, int top) {
        calls << QStringLiteral("%1 %2 %3 %4 %5").arg(type).arg(title, layout).arg(left).arg(top);
        EXPECT_FALSE(user().isEditing());
    });
    click(QStringLiteral("&Neu"));
    user()[QStringLiteral("Q_Comment")] = QStringLiteral("Meine Rechnung");
    click(QStringLiteral("&Bearbeiten"));
    // The designer opens 42 pixels right of the manager at the same height, on the layout of the
    // new id 10001.
    EXPECT_EQ(calls, QStringList{QStringLiteral("10000 Meine Rechnung %1 %2 %3")
                                     .arg(QrfdDir + QStringLiteral("ORM10001.QFD"))
                                     .arg(f.x() + 42)
                                     .arg(f.y())});
    EXPECT_EQ(userRows(), QStringList{QStringLiteral("Meine Rechnung")});
}

// From the manager through the designer to the print: what the designer
// saved is what the next print of that form shows.
TEST_F(QformEditTest, ALayoutDesignedFromTheManagerIsPrinted) {
    open(kTestFormType);
    click(QStringLiteral("&Neu"));
    user()[QStringLiteral("Q_Comment")] = QStringLiteral("Einheiten kurz");
    QTest::keyClick(form.get(), Qt::Key_F10);
    // The layout path is read from the row saved by F10.
    const QString layout = UserFormLayoutPath(user());

    // In the designer, the L_Nr row is toggled, the layout is saved and the dialog is closed.
    WhenModalShown([](QWidget* modal) {
        auto* designer = qobject_cast<TF_RepGen*>(modal);
        ASSERT_NE(designer, nullptr);
        QTableWidget* list = designer->controlList();
        for (int row = 0; row < list->rowCount(); ++row)
            if (list->item(row, 0)->text() == QStringLiteral("L_Nr"))
                designer->ToggleRow(row);
        designer->saveButton()->click();
        designer->reject();
    });
    click(QStringLiteral("&Bearbeiten"));
    // The designer reports both a newly created definition and the save.
    EXPECT_EQ(presenter.texts(Kind::Info),
              (QStringList{QStringLiteral("Neue Formulardefinition wird erzeugt!"),
                           QStringLiteral("Layout gespeichert.")}));
    ASSERT_TRUE(QFile::exists(layout));

    QStringList printed;
    // Output is paginated and every text item is collected instead of being printed.
    const ReportOutput previous = SetReportOutput([&](report::Report& rep, bool, QWidget*) {
        for (const report::Page& page : report::paginate(rep).pages)
            for (const report::PageItem& item : page.items)
                if (const auto* text = std::get_if<report::TextItem>(&item))
                    printed << text->text;
    });
    ReportEntryBusy busy;
    RunReportEntry(busy, {kTestFormType, true, layout, {}, {}, nullptr});
    SetReportOutput(previous);
    // The shipped caption is printed, and "Nr." is missing after L_Nr was toggled, showing that
    // the saved layout was the one used.
    EXPECT_TRUE(printed.contains(QStringLiteral("Mengeneinheiten")));
    EXPECT_FALSE(printed.contains(QStringLiteral("Nr.")));
}

} // namespace
