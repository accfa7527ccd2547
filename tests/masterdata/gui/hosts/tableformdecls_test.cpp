/*
 * Checks every declared table form, and every list form turned into a table form declaration,
 * against the built-in table schemas and the print form definitions. allDecls merges the table
 * forms' declarations with one built per list form and per modal list form through
 * TF_ListForm::hostDeclaration. The fixture resolves which schema a declaration reads and accepts
 * calculated fields of a shared table as display fields. The tests check, in turn, that every
 * named field exists, that mnemonic letters do not clash on a page, and that print buttons name a
 * form type found in the default rows of QrFrmDef.DB.
 */
#include "core/data/datamodule.h"
#include "dbstructure/tableschemas.h"
#include "masterdata/gui/hosts/listformdecl.h"
#include "masterdata/gui/hosts/listforms.h"
#include "masterdata/gui/hosts/tableformdecl.h"
#include "masterdata/gui/hosts/tableforms.h"
#include "masterdata/gui/hosts/tf_listform.h"
#include "masterdata/gui/objects/fremdleistform.h"
#include "masterdata/gui/tableformfixture.h"
#include "platform/table/table.h"

#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// The table forms and the list forms as their host builds them; the list
// forms' search line and extra tabs count as buttons that every page shares.
QList<TableFormDecl> allDecls() {
    // The table forms come first; the list forms are appended after them, so one loop in each test
    // covers both kinds.
    QList<TableFormDecl> decls = ::TableFormDecls();
    for (const ListFormDecl& l : ListFormDecls() + ModalListFormDecls()) {
        TableFormDecl d = TF_ListForm::hostDeclaration(l);
        d.buttons.append({u"&Suchen"_s, {}});
        // Grid and custom page titles join the common captions, so their mnemonic letters must
        // differ from every field caption on every page, not only on their own.
        for (const GridPageDecl& g : l.gridPages)
            d.buttons.append({g.title, {}});
        for (const CustomPageDecl& c : l.customPages)
            d.buttons.append({c.title, {}});
        decls.append(d);
    }
    return decls;
}

// Every declared form against the table definitions and the print forms.
class FormDeclarations : public formtest::TableFormTest {
protected:
    const dbstructure::TableSchema& schemaOf(const TableFormDecl& d) {
        // For a shared source, d.table names a data module table and the schema file is that
        // table's tableName(); otherwise d.table already is the file name.
        const QString file =
            d.source == TableSource::Shared ? dm->table(d.table).tableName() : d.table;
        return dbstructure::TableSchemas::builtIn().get(file);
    }
    void SetUp() override {
        // The object fields are added to the shared services table here, so that isDisplayField
        // finds the services form's object columns as calculated fields.
        TableFormTest::SetUp();
        // Added by the opener before the form is built.
        AddFremdleistObjectFields(dm->TabFremdLeist());
    }
    // A calculated field of the shared table, showing another table's value.
    bool isDisplayField(const TableFormDecl& d, const QString& name) {
        // Only shared-source forms can have display fields; for other sources f stays null and the
        // field must be in the schema itself.
        const table::Field* f =
            d.source == TableSource::Shared ? dm->table(d.table).findField(name) : nullptr;
        return f && f->isCalculated();
    }
    static bool hasField(const dbstructure::TableSchema& schema, const QString& name) {
        // Names match regardless of case, so "K_Aktjahr" in a declaration matches "K_AKTJAHR" in a
        // schema.
        for (const auto& f : schema.def.fields)
            if (f.name.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
};

TEST_F(FormDeclarations, EveryFieldExistsInItsTable) {
    const auto& schemas = dbstructure::TableSchemas::builtIn();
    for (const TableFormDecl& d : allDecls()) {
        SCOPED_TRACE(d.formClass.toStdString());
        const auto& schema = schemaOf(d);
        QStringList fields;
        for (const auto& c : d.columns)
            fields << c.field;
        for (const auto& f : d.fields)
            fields << f.field;
        for (const auto& v : d.newRowValues)
            fields << v.first;
        // An empty key field means the form declares none and is not checked.
        if (!d.keyField.isEmpty())
            fields << d.keyField;
        for (const QString& f : fields)
            EXPECT_TRUE(hasField(schema, f) || isDisplayField(d, f)) << f.toStdString();
        // A column action must name a column of the same form; unlike hasField, this comparison is
        // exact and case-sensitive.
        for (const auto& a : d.columnActions)
            EXPECT_TRUE(std::any_of(d.columns.begin(), d.columns.end(), [&](const auto& c) {
                return c.field == a.field;
            })) << a.field.toStdString();
        // Lists: the field is declared, the key, text and copied fields are the list's.
        for (const LookupDecl& l : d.lookups) {
            // The lookup list's schema is found through the data module table named by l.table,
            // not by a file name.
            const auto& list = schemas.get(dm->table(l.table).tableName());
            // Only edit fields bound to this lookup are checked: key and text come from the list,
            // each copy reads from the list and writes into the form's own table.
            for (const auto& f : d.fields) {
                if (f.field != l.field)
                    continue;
                EXPECT_TRUE(hasField(list, f.lookupKey)) << f.lookupKey.toStdString();
                EXPECT_TRUE(hasField(list, f.lookupText)) << f.lookupText.toStdString();
                for (const auto& [from, to] : f.lookupCopies) {
                    EXPECT_TRUE(hasField(list, from)) << from.toStdString();
                    EXPECT_TRUE(hasField(schema, to)) << to.toStdString();
                }
            }
        }
        // The fields a delete guard's filter names.
        static const QRegularExpression name(u"([A-Za-z_]+)\\s*="_s);
        for (const ReferenceGuardDecl& g : d.deleteGuards) {
            const auto& referring = schemas.get(g.table);
            // Each identifier in front of an "=" is checked; for a filter "S_ObjID = 1", S_ObjID
            // must exist in g.table's schema, which is looked up by file name directly.
            for (auto m = name.globalMatch(g.filter); m.hasNext();)
                EXPECT_TRUE(hasField(referring, m.next().captured(1))) << g.filter.toStdString();
        }
        // Every table the form opens must be known to the data module.
        for (const QString& t : d.openTables)
            EXPECT_NE(dm->findTable(t), nullptr) << t.toStdString();
    }
}

TEST_F(FormDeclarations, MnemonicsAreUniquePerPage) {
    // Only the first "&x" in a caption counts, and letters are lowercased, so "&Suchen" and
    // "&speichern" both claim 's'.
    static const QRegularExpression mnemonic(u"&([^&])"_s);
    for (const TableFormDecl& d : allDecls()) {
        SCOPED_TRACE(d.formClass.toStdString());
        QHash<QString, QSet<QChar>> used; // page -> letters
        // The form's own buttons share every page.
        QStringList common;
        if (d.closeButton)
            common << u"S&chließen"_s;
        if (d.postCancelButtons)
            common << u"Überneh&men"_s << u"&Abbrechen"_s;
        if (!d.helpPage.isEmpty())
            common << u"&?Info?"_s;
        for (const auto& p : d.prints)
            common << p.caption;
        for (const auto& b : d.buttons)
            common << b.caption;
        // A page name is added only once, since many fields share a page and a repeated tab would
        // otherwise clash with itself.
        for (const auto& f : d.fields)
            if (!common.contains(f.page))
                common << f.page; // the tabs
        QSet<QChar> commonLetters;
        for (const QString& caption : common) {
            const auto m = mnemonic.match(caption);
            if (!m.hasMatch())
                continue;
            const QChar letter = m.captured(1)[0].toLower();
            // Any two shared captions with the same letter fail, whatever page they appear on.
            EXPECT_FALSE(commonLetters.contains(letter)) << caption.toStdString();
            commonLetters.insert(letter);
        }
        for (const auto& f : d.fields) {
            const auto m = mnemonic.match(f.caption);
            if (!m.hasMatch())
                continue;
            const QChar letter = m.captured(1)[0].toLower();
            // A field's letter must be unique on its page and must not be any shared letter;
            // fields on different pages may reuse a letter.
            EXPECT_FALSE(used[f.page].contains(letter)) << f.caption.toStdString();
            EXPECT_FALSE(commonLetters.contains(letter)) << f.caption.toStdString();
            used[f.page].insert(letter);
        }
    }
}

TEST_F(FormDeclarations, PrintButtonsNameAFormTypeOfThePrintForms) {
    QSet<int> formTypes;
    // Column 0 of each default row of QrFrmDef.DB holds a form type number.
    for (const QVariantList& row :
         dbstructure::TableSchemas::builtIn().get(u"QrFrmDef.DB"_s).defaultRows)
        formTypes.insert(row.value(0).toInt());
    for (const TableFormDecl& d : allDecls()) {
        SCOPED_TRACE(d.formClass.toStdString());
        // Every form must name a help page, so the "&?Info?" caption is always among the shared
        // captions in the mnemonic test.
        EXPECT_FALSE(d.helpPage.isEmpty());
        for (const PrintButtonDecl& p : d.prints) {
            EXPECT_TRUE(formTypes.contains(p.formType)) << p.formType;
            EXPECT_FALSE(p.entry.isEmpty());
        }
    }
}

} // namespace
