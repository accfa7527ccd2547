/*
 * Declares the VAT-rate form over the shared TabMwst table and opens it through OpenTableForm.
 * Apart from the declared columns, calendars and buttons, the only behaviour is a setup hook that
 * installs a delete guard on the form's data source.
 */
#include "masterdata/gui/smalltables/mwstform.h"

#include "core/data/masterrules/vatrateuse.h"
#include "core/messages/messages.h"
#include "masterdata/gui/hosts/tableformactions.h"
#include "masterdata/gui/hosts/tf_tableform.h"
#include "masterdata/gui/smalltables/smalltableforms.h"
#include "platform/errors.h"
#include "platform/table/table.h"
#include "platform/widgets/datasource.h"

using namespace Qt::StringLiterals;

TableFormDecl MwstFormDecl() {
    TableFormDecl d;
    d.formClass = u"TF_Mwst"_s;
    d.caption = u"Mehrwertsteuer-Sätze"_s;
    d.source = TableSource::Shared;
    d.table = u"TabMwst"_s;
    d.gridName = u"GridMwst"_s;
    d.columns = {{u"Mwst_Nr"_s, u"Kennz."_s, 6},
                 {u"Mwst_Kurz"_s, u"Kurzname"_s, 12},
                 {u"Mwst_Lang"_s, u"Bezeichnung"_s, 30},
                 {u"Mwst_Satz"_s, u"Satz"_s, 6},
                 {u"Mwst_GueltigVon"_s, u"Gueltig von"_s, 10},
                 {u"Mwst_GueltigBis"_s, u"Gueltig bis"_s, 10}};
    // A cancelled calendar still leaves the row in edit state.
    for (const QString& field : {u"Mwst_GueltigVon"_s, u"Mwst_GueltigBis"_s})
        d.columnActions.append(CalendarColumn(field, 100, 100, false, CalendarCancel::EditAnyway));
    d.navigatorButtons = BrowseNavigator();
    d.postCancelButtons = true;
    d.prints = ListPrintButtons(49000, u"PrintMwstList"_s);
    d.helpPage = u"steuersatze.html"_s;
    // A row that may not go is refused before the question; the table's own
    // rule checks again when the row is deleted.
    d.setup = [](TF_TableForm& form) {
        // The guard captures the form's table by reference and runs only when a delete is
        // attempted.
        form.source().setDeleteGuard([&table = form.table()] {
            // A row still in insert state has never been stored, so the usage check is skipped for
            // it. The yes/no question is asked in every case, and a No answer throws Abort out of
            // the guard.
            if (table.state() != table::TableState::Insert)
                CheckVatRateDelete(table);
            if (!AskYesNo(u"Datensatz löschen?"_s))
                throw Abort{};
        });
    };
    // Every right of this form comes from the settings function, as with the other small tables.
    DeclareTableRights(d, kSettingsFunction);
    return d;
}

void ShowMwstForm() {
    OpenTableForm(MwstFormDecl());
}
