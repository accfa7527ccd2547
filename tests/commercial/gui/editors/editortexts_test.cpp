// The document editors show their captions and the texts of a document whole
// at the size they open with: an object with a long name and address, the
// shipped print form's name, every entry of their lists (the calculation
// modes and intervals of the invoice templates among them).
#include "commercial/gui/documenteditors.h"
#include "commercial/gui/rgeditfixture.h"
#include "support/cuttexts.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

using Values = documenteditors::Values;

// An object of a property manager as the sales documents address it.
const Values kAddress{{u"R_OMatch"_s, u"GARTENSTADT NORD"_s},
                      {u"R_OName1"_s, u"Hausverwaltung Müller GmbH"_s},
                      {u"R_OName2"_s, u"Objekt Gartenstadt Nord"_s},
                      {u"R_OStrasse"_s, u"Am Stadtpark 12-14"_s},
                      {u"R_OPlz"_s, u"22297"_s},
                      {u"R_OOrt"_s, u"Hamburg-Winterhude"_s},
                      {u"R_KMatch"_s, u"MÜLLER HV"_s}};

// Each editor with the print form the program ships for its kind.
struct Case {
    const char* editor;
    int printForm;
    QString printFormName;
    Values head;
};

class EditorTexts : public documenteditors::EditorsClient {};

TEST_F(EditorTexts, TheDocumentEditorsShowTheirTextsWhole) {
    const Case cases[] = {
        {"Rechnung", 10001, u"Rechnungsformular"_s, kAddress},
        {"Angebot", 12001, u"Angebotsformular"_s, kAddress},
        {"Auftrag", 13001, u"Auftragsformular"_s, kAddress},
        {"Rechnungsvorlage", 10001, u"Rechnungsformular"_s, kAddress},
        {"Lieferschein", 40001, u"Lieferschein-Formular"_s, kAddress},
        {"Gutschrift", 14001, u"Gutschriftenformular"_s, kAddress},
        {"Bestellung", 76001, u"Bestellformular"_s, {}},
        {"Eingangsrechnung", 57001, u"Eingangsrechnungen"_s, {}},
    };
    QSet<int> forms;
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.editor);
        const documenteditors::Editor editor = documenteditors::EditorNamed(c.editor);
        ASSERT_FALSE(editor.headFile.isEmpty());
        if (!forms.contains(c.printForm)) {
            forms.insert(c.printForm);
            addRow(u"QrFrmDef.DB"_s, {{u"QF_ID"_s, c.printForm},
                                      {u"Q_FormType"_s, c.printForm - 1},
                                      {u"Q_Filename"_s, u"ORM%1.QFD"_s.arg(c.printForm)},
                                      {u"Q_Comment"_s, c.printFormName}});
        }
        ++id;
        const QString nr = u"P-%1"_s.arg(id);
        addRow(editor.headFile,
               Values{{u"R_ID"_s, id}, {u"R_Nr"_s, nr}, {u"R_PrintFormNo"_s, c.printForm}} +
                   editor.head + c.head);
        addRow(editor.lineFile, {{u"S_ID"_s, 10 * id},
                                 {u"S_Ref"_s, id},
                                 {u"S_Menge"_s, 1.0},
                                 {u"S_Kurztext"_s, u"Glasreinigung"_s}});
        for (table::Table* t : dm->tables())
            RefreshIfActive(*t);
        QStringList cut;
        QString shownForm;
        bool ran = false;
        rgedittest::WhenModal<TF_DocEdit>([&](TF_DocEdit& form) {
            ran = true;
            if (const auto* name = form.fieldEditorAs<QLineEdit>(u"PrintFormName"_s))
                shownForm = name->text();
            cut = testsupport::CutTexts(form);
            form.accept();
        });
        editor.open(id, nr);
        EXPECT_TRUE(ran);
        EXPECT_EQ(shownForm, c.printFormName);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(u"\n"_s).toStdString();
    }
}

} // namespace
