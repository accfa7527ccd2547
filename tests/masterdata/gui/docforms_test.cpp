/*
 * Exercises the document forms for customers, objects and staff: their captions and row filter,
 * opening a target, choosing files, groups and folders, and the save question on close. SetUp
 * builds a temporary folder tree with alt and neu and an empty neu/plan.pdf, then seeds customer
 * documents. It replaces the file dialogs and the document opener with recorders that log each
 * request into asked and opened and return chosenFile or chosenFolder. TearDown puts the previous
 * hooks back, and onRow opens the customer form, locates a row, runs the body and closes the form.
 */
#include "core/data/dbhelpers.h"
#include "core/files/filedialogfilter.h"
#include "core/messages/manuals.h"
#include "core/settings/formplacement.h"
#include "masterdata/dialogs/tf_dbselect.h"
#include "masterdata/gui/docforms.h"
#include "platform/table/table.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/fieldform.h"
#include "tableformfixture.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using Kind = MessagePresenter::Kind;

namespace {

// Customer 101 with a file row, a web row and a row of another customer;
// scripted file dialogs and a recording desktop.
class DocForms : public formtest::TableFormTest {
protected:
    void SetUp() override {
        TableFormTest::SetUp();
        ASSERT_TRUE(files.isValid());
        // canonicalPath resolves links in the temporary path, so paths compared with the form's
        // output match as text.
        root = QDir(files.path()).canonicalPath();
        QDir(root).mkpath(u"alt"_s);
        QDir(root).mkpath(u"neu"_s);
        // Opening for writing creates an empty plan.pdf in neu. No angebot.doc is ever created in
        // alt, which the short-text test relies on.
        QFile plan(root + u"/neu/plan.pdf"_s);
        ASSERT_TRUE(plan.open(QIODevice::WriteOnly));
        addRow(u"Kunden.DB"_s, {{u"K_ID"_s, 1}, {u"K_Nr"_s, 101}});
        addRow(u"Kunden.DB"_s, {{u"K_ID"_s, 2}, {u"K_Nr"_s, 102}});
        addDoc(1, 1, 0, u"Angebot"_s, root + u"/alt/"_s, u"angebot.doc"_s, u"File://"_s);
        // Type 2 is a web row with no path; the opener receives the prefix followed by the file
        // name.
        addDoc(2, 1, 2, u"Web"_s, QString(), u"www.example.com"_s, u"Http://"_s);
        addDoc(3, 1, 0, u"Vertrag"_s, root + u"/alt/"_s, u"vertrag.doc"_s, u"File://"_s);
        // Document 4 belongs to customer 2. It must stay out of the list and keep its folder when
        // customer 1's rows are moved.
        addDoc(4, 2, 0, u"Fremd"_s, root + u"/alt/"_s, u"fremd.doc"_s, u"File://"_s);
        dm->TabKunden().open();
        // The current customer, K_ID 1 with K_Nr 101, is the owner the form reads.
        ASSERT_TRUE(dm->TabKunden().locate({u"K_ID"_s}, {1}));
        // The setters return the hooks they replace; these are kept so TearDown can restore them.
        m_dialogs = SetDocFileDialogs(
            {[this](QWidget*, const QString& dir, const QString& file, const QString& filters) {
                 // The file dialog logs its start folder, proposed name and filter string, in that
                 // order.
                 asked << dir << file << filters;
                 return chosenFile;
             },
             [this](QWidget*, const QString& dir) {
                 asked << dir;
                 return chosenFolder;
             }});
        m_opener = SetDocumentOpener([this](const QString& target, DocumentVerb) {
            opened << target;
            return true;
        });
    }
    void TearDown() override {
        SetDocFileDialogs(m_dialogs);
        SetDocumentOpener(m_opener);
        TableFormTest::TearDown();
    }
    void addDoc(int id, int owner, int type, const QString& text, const QString& path,
                const QString& file, const QString& prefix) {
        addRow(u"KundDV.DB"_s, {{u"OD_ID"_s, id},
                                {u"OD_KundID"_s, owner},
                                {u"OD_Type"_s, type},
                                {u"OD_Kurztext"_s, text},
                                {u"OD_Path"_s, path},
                                {u"OD_Filename"_s, file},
                                {u"OD_Prefix"_s, prefix}});
    }
    // Opens the customer documents and runs work on the row with key id.
    void onRow(int id, const std::function<void(TF_TableForm&)>& work) {
        ASSERT_TRUE(whenFormShown(
            [&](TF_TableForm& form) {
                EXPECT_TRUE(form.table().locate({u"OD_ID"_s}, {id}));
                work(form);
                // close() routes an unposted edit into the save question, which the tests answer
                // through presenter.answers.
                form.close();
            },
            [] { ShowKdDokuForm(); }));
    }
    // Reads through a separate table opened on KundDV.DB, so it sees what was written rather than
    // the form's pending edit.
    QString stored(int id, const QString& field) {
        auto t = open(u"KundDV.DB"_s);
        t->locate({u"OD_ID"_s}, {id});
        return FieldText(*t, field);
    }

    QTemporaryDir files;
    QString root;
    QStringList asked, opened;
    QString chosenFile, chosenFolder;

private:
    DocFileDialogs m_dialogs;
    DocumentOpener m_opener;
};

TEST_F(DocForms, CaptionListAndSortOfTheOwnersDocuments) {
    ASSERT_TRUE(whenFormShown(
        [&](TF_TableForm& form) {
            EXPECT_EQ(form.objectName(), u"TF_KdDoku"_s);
            EXPECT_EQ(form.windowTitle(), u"Dokumenten-Verwaltung  [Kunde 101]"_s);
            // Three rows of customer 1; row 4, of customer 2, is filtered out.
            EXPECT_EQ(form.table().recordCount(), 3);
            EXPECT_TRUE(form.table().indexFieldNames().contains(u"OD_Gruppe"_s));
            // Timer work is off while the form is shown and is back on once it has closed.
            EXPECT_FALSE(dm->IsTimerWorkEnabled());
            EXPECT_TRUE(dm->TabDvGroups().isOpen());
            form.close();
        },
        [] { ShowKdDokuForm(); }));
    EXPECT_TRUE(dm->IsTimerWorkEnabled());
    EXPECT_FALSE(dm->TabKdDV().isOpen());
    // Closing stores the grid's column layout under DocKdVerw in the placement file.
    const auto kept =
        ReadFormPlacement(kPlacementFile01, u"DocKdVerw"_s, 0, {u"DBGrid1.Columns"_s});
    ASSERT_TRUE(kept.has_value());
    EXPECT_FALSE(kept->properties.value(u"DBGrid1.Columns"_s).isEmpty());
}

TEST_F(DocForms, ShortTextOpensTheTargetAndReportsWhatIsMissing) {
    onRow(1, [&](TF_TableForm& form) {
        // The form must be active with the grid focused, so the error box has a focus to hand
        // back.
        formtest::ShowActive(form);
        form.grid().setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.grid().hasFocus(); }));
        form.runColumnAction(u"OD_Kurztext"_s);
        const QString target = u"File://"_s + root + u"/alt/angebot.doc"_s;
        QLabel* label = form.findChild<QLabel*>(u"lbTarget"_s);
        // alt/angebot.doc was never created, so the form reports it and never calls the opener.
        EXPECT_EQ(presenter.texts(Kind::Error),
                  QStringList{u"Datei "_s + target + u"\rist nicht vorhanden!"_s});
        // The box hands the focus back to the list: the target stays named.
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.grid().hasFocus(); }));
        EXPECT_EQ(label->text(), target);
        EXPECT_TRUE(opened.isEmpty());
        // The user goes into the list from another control: it is cleared.
        QWidget* other = form.grid().nextInFocusChain();
        while (other != &form.grid() &&
               !(other->isVisible() && other->isEnabled() && (other->focusPolicy() & Qt::TabFocus)))
            other = other->nextInFocusChain();
        ASSERT_NE(other, &form.grid());
        other->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return other->hasFocus(); }));
        // MouseFocusReason stands in for a click into the list from the other control.
        form.grid().setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.grid().hasFocus(); }));
        EXPECT_EQ(label->text(), u"....."_s);
    });
    // A web row is handed to the opener without a file check, as the prefix followed by the
    // address.
    onRow(2, [&](TF_TableForm& form) { form.runColumnAction(u"OD_Kurztext"_s); });
    EXPECT_EQ(opened, QStringList{u"Http://www.example.com"_s});
}

TEST_F(DocForms, FileNameColumnChoosesAFileOrAsksForTheAddress) {
    chosenFile = root + u"/neu/plan.pdf"_s;
    onRow(1, [&](TF_TableForm& form) {
        form.table().edit();
        // The mask "*,pdf" becomes an extra filter after the catch-all (*.*) entry.
        form.table()[u"OD_Mask"_s] = u"*,pdf"_s;
        form.runColumnAction(u"OD_Filename"_s);
        // The dialog starts in the row's folder, without its trailing slash, and on the row's
        // current file.
        EXPECT_EQ(asked, (QStringList{root + u"/alt"_s, u"angebot.doc"_s,
                                      QtFilterString(u"(*.*)|*.*|(*.pdf)|*.pdf|"_s)}));
        // The chosen file is split into its folder, with a trailing slash, and its name.
        EXPECT_EQ(FieldText(form.table(), u"OD_Path"_s), root + u"/neu/"_s);
        EXPECT_EQ(FieldText(form.table(), u"OD_Filename"_s), u"plan.pdf"_s);
        presenter.answers = {true}; // keep the change on closing
    });
    // Closing with the change unposted asks exactly once.
    EXPECT_EQ(presenter.texts(Kind::Question),
              QStringList{u"Möchten Sie die Änderungen speichern?"_s});
    EXPECT_EQ(stored(1, u"OD_Filename"_s), u"plan.pdf"_s);
    // Clearing the boxes lets the next check see only the web row's message.
    presenter.boxes.clear();
    // For a web row the file-name action asks for manual entry instead of opening a dialog.
    onRow(2, [&](TF_TableForm& form) { form.runColumnAction(u"OD_Filename"_s); });
    EXPECT_EQ(presenter.texts(Kind::Info),
              QStringList{u"Geben Sie bitte eine gültige Website-Adresse manuell ein!\r"
                          u"Beispiel: www.example.com"_s});
}

TEST_F(DocForms, ChangesAreDiscardedWhenNotSaved) {
    onRow(3, [&](TF_TableForm& form) {
        form.table().edit();
        form.table()[u"OD_Kurztext"_s] = u"Neu"_s;
        // Answering no when the form closes drops the edit, so the stored text stays Vertrag.
        presenter.answers = {false};
    });
    EXPECT_EQ(stored(3, u"OD_Kurztext"_s), u"Vertrag"_s);
}

TEST_F(DocForms, GroupChoiceTakesTheGroupsKind) {
    onRow(1, [&](TF_TableForm& form) {
        WhenModalShown([](QWidget* modal) {
            auto* lookup = qobject_cast<TF_DbSelect*>(modal);
            ASSERT_NE(lookup, nullptr);
            EXPECT_EQ(lookup->windowTitle(), u"Dokumenten-Gruppe auswählen"_s);
            // DG_ID 9 is picked; its name and mask are expected in the row, while the path stays
            // unchanged.
            ASSERT_TRUE(lookup->lookupTable()->locate({u"DG_ID"_s}, {9}));
            lookup->grid()->followCursor();
            lookup->btnOK()->click();
        });
        form.runColumnAction(u"OD_Gruppe"_s);
        EXPECT_EQ(FieldInt(form.table(), u"OD_GrID"_s), 9);
        EXPECT_EQ(FieldText(form.table(), u"OD_Gruppe"_s), u"Excel-Tabellen"_s);
        EXPECT_EQ(FieldText(form.table(), u"OD_Mask"_s), u"*,xls"_s);
        EXPECT_EQ(FieldText(form.table(), u"OD_Path"_s), root + u"/alt/"_s);
        // Cancelling keeps the group change away from the save question on close.
        form.table().cancel();
    });
}

TEST_F(DocForms, PathFieldMovesTheOwnersRowsToAnotherFolder) {
    chosenFolder = root + u"/neu"_s;
    onRow(1, [&](TF_TableForm& form) {
        // The answer is set before the double-click, because the question is asked during it.
        presenter.answers = {true};
        QWidget* path = form.fields()->editor(u"OD_Path"_s);
        QTest::mouseDClick(path, Qt::LeftButton);
        // The folder dialog starts in the row's path without its trailing slash.
        EXPECT_EQ(asked, QStringList{root + u"/alt"_s});
        EXPECT_EQ(presenter.texts(Kind::Question),
                  QStringList{u"Alle Einträge mit gleichem Pfad korrigieren?"_s});
        // After rewriting the other rows, the form stays on row 1.
        EXPECT_EQ(FieldInt(form.table(), u"OD_ID"_s), 1);
    });
    // Row 3 shared alt/ with row 1 and moved with it. Row 4 has the same path but belongs to
    // another customer, so it is kept.
    EXPECT_EQ(stored(1, u"OD_Path"_s), root + u"/neu/"_s);
    EXPECT_EQ(stored(3, u"OD_Path"_s), root + u"/neu/"_s);
    EXPECT_EQ(stored(4, u"OD_Path"_s), root + u"/alt/"_s);
}

TEST_F(DocForms, EveryMemberShowsItsOwner) {
    addRow(u"Objekte.DB"_s, {{u"O_ID"_s, 1}, {u"O_Nr"_s, 501}, {u"O_Aktiv"_s, true}});
    addRow(u"Personal.DB"_s, {{u"P_ID"_s, 1}, {u"P_Nr"_s, 7}});
    // Each owner table is opened or refreshed so the seeded row is visible, then moved to its
    // first record, whose number the caption shows.
    for (table::Table* owner : {&dm->TabObjekt(), &dm->TabPersonal()}) {
        if (owner->isOpen())
            owner->refresh();
        else
            owner->open();
        owner->first();
    }
    const struct {
        void (*open)();
        const char* caption;
        const char* menu; // the context menu's transfer, empty: none
    } cases[] = {
        {&ShowKdDokuForm, "Dokumenten-Verwaltung  [Kunde 101]", "Satz an Objekt übergeben"},
        {&ShowObjDokuForm, "Dokumenten-Verwaltung  [Objekt 501]", "Satz an Kunden übergeben"},
        {&ShowPersDokuForm, "Dokumenten-Verwaltung  [Mitarbeiter 7]", ""},
    };
    // Each opener shows its own owner in the title. Only the customer and object forms offer a
    // transfer to the other owner.
    for (const auto& c : cases) {
        ASSERT_TRUE(whenFormShown(
            [&](TF_TableForm& form) {
                EXPECT_EQ(form.windowTitle(), QString::fromUtf8(c.caption));
                const QString menu = QString::fromUtf8(c.menu);
                if (menu.isEmpty()) {
                    EXPECT_EQ(form.contextMenu(), nullptr);
                } else {
                    ASSERT_NE(form.contextMenu(), nullptr);
                    EXPECT_EQ(form.contextMenu()->actions().value(0)->text(), menu);
                }
                form.close();
            },
            c.open));
    }
}

} // namespace
