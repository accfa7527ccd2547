/*
 * Declares the report-interval form over its own ZahlIV.DB cursor and links two buttons and two
 * context-menu entries to the month and year pattern editors. Both actions go through editPattern,
 * which reads ZI_Pattern from the current row and runs the chosen editor. The result is written
 * and posted only when the user confirms.
 */
#include "masterdata/gui/smalltables/zahlintervform.h"

#include "core/data/dbhelpers.h"
#include "masterdata/gui/hosts/tableformactions.h"
#include "masterdata/gui/hosts/tf_tableform.h"
#include "masterdata/gui/smalltables/smalltableforms.h"
#include "masterdata/gui/smalltables/tf_defmon.h"
#include "masterdata/gui/smalltables/tf_defyear.h"
#include "platform/table/table.h"
#include "platform/widgets/datasource.h"

using namespace Qt::StringLiterals;

namespace {

const QString kPattern = u"ZI_Pattern"_s;

// editor is EditMonthPattern or EditYearPattern; each edits the string in place and returns true
// on OK.
void editPattern(TF_TableForm& form, bool (*editor)(QString&)) {
    table::Table& t = form.table();
    // Nothing happens while the table is closed.
    if (!t.isOpen())
        return;
    RequireRowEdit(form);
    QString pattern = FieldText(t, kPattern);
    if (!editor(pattern))
        return;
    // Entering edit, assigning the pattern and posting run as one step inside CancelEditOnError.
    // The data source is notified only after that step, so bound controls show the stored pattern.
    CancelEditOnError(t, [&] {
        EnsureEditOrInsert(t);
        t[kPattern] = pattern;
        t.post();
    });
    form.source().notifyRecordChanged();
}

} // namespace

void EditMonthIntervall(TF_TableForm& form) {
    editPattern(form, &EditMonthPattern);
}

void EditYearIntervall(TF_TableForm& form) {
    editPattern(form, &EditYearPattern);
}

TableFormDecl ZahlIntervFormDecl() {
    TableFormDecl d;
    d.formClass = u"TF_ZahlInterv"_s;
    d.caption = u"Berichtsintervalle"_s;
    d.source = TableSource::Own;
    d.table = u"ZahlIV.DB"_s;
    d.keyField = u"ZI_ID"_s;
    // A new row starts with an empty description and an empty pattern.
    d.newRowValues = {{u"ZI_Text"_s, QString()}, {kPattern, QString()}};
    // %1 appears twice, so the same value is checked against both O_BerichtIntervall and
    // O_ZahlIntervall in Objekte.DB.
    d.deleteGuards = {
        {u"Objekte.DB"_s, u"O_BerichtIntervall=%1 OR O_ZahlIntervall=%1"_s, u"Objektdatei"_s}};
    d.gridName = u"DBGrid1"_s;
    d.columns = {{u"ZI_Text"_s, u"Bezeichnung"_s, 40}, {kPattern, u"Definition"_s, 40, true}};
    // The pattern editors write the interval: the settings' edit right.
    constexpr FunctionRight edit = EditRightOf(kSettingsFunction);
    d.buttons = {{u"&< Monat"_s, &EditMonthIntervall, edit},
                 {u"&>= Monat"_s, &EditYearIntervall, edit}};
    // "Abbruch" has an empty action, so choosing it only closes the menu.
    d.contextMenu = {{u"Intervall < 1 Monat"_s, &EditMonthIntervall, edit},
                     {u"Intervall >=1 Monat"_s, &EditYearIntervall, edit},
                     {u"Abbruch"_s, {}}};
    d.prints = ListPrintButtons(54000, u"PrintZahlIntervList"_s);
    d.helpPage = u"berichtsintervalle.html"_s;
    d.closeIsDefault = true;
    d.minimumSize = {760, 320};
    DeclareTableRights(d, kSettingsFunction);
    return d;
}

void ShowZahlIntervForm() {
    OpenTableForm(ZahlIntervFormDecl());
}
