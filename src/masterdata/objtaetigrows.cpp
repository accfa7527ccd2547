/*
 * Rules for the activity rows of an object: which editor a grid column opens, the check made on
 * leaving the activity column, moving a row and setting an activity dropped on a row. An activity
 * counts as valid when its number exists as T_Nr in Taetig.DB.
 */
#include "masterdata/objtaetigrows.h"

#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/masterrules/rowcontent.h"
#include "core/data/recordrules.h"
#include "platform/errors.h"
#include "platform/table/database.h"
#include "platform/table/field.h"
#include "platform/table/table.h"

#include <QVariantList>

using namespace Qt::StringLiterals;

namespace {

bool validTaetigkeit(table::Table& rows) {
    return IntValueExists(u"LumoDB"_s, u"Taetig.DB"_s, u"T_Nr"_s,
                          FieldInt(rows, u"TS_Taetigkeit"_s));
}

} // namespace

TaetigEditor TaetigEditorFor(const QString& fieldName, bool calculated, int tsFunc) {
    // Among calculated columns, only TsTaetigname opens the activity picker. Every other
    // calculated column opens the interval editor.
    if (calculated)
        return fieldName.compare(u"TsTaetigname"_s, Qt::CaseInsensitive) == 0
                   ? TaetigEditor::Taetigkeit
                   : TaetigEditor::Intervall;
    if (fieldName.compare(u"TS_Taetigkeit"_s, Qt::CaseInsensitive) == 0)
        return TaetigEditor::Taetigkeit;
    if (fieldName.compare(u"TS_StartDatum"_s, Qt::CaseInsensitive) == 0)
        return TaetigEditor::Ersttermin;
    // The parameter column gets the form editor only when tsFunc is 1.
    if (fieldName.compare(u"TS_Param"_s, Qt::CaseInsensitive) == 0 && tsFunc == 1)
        return TaetigEditor::Formular;
    return TaetigEditor::None;
}

void CheckObjTaetigColumnExit(table::Table& rows, const std::function<void()>& openEditor) {
    if (HasDataModule1() && DataModule1().IsInitNewRecord())
        return;
    // The editor gets one chance to put a valid number in place. If the number is still unknown
    // afterwards, the input is refused.
    if (!rows.isOpen() || (rows.isEmpty() && !rows.isEditing()) || validTaetigkeit(rows))
        return;
    if (openEditor)
        openEditor();
    if (!validTaetigkeit(rows))
        throw RefusedInput(InvalidObjTaetigText());
}

bool MoveObjTaetigRow(table::Table& rows, bool up) {
    try {
        return ExchangeRowWithNeighbour(rows, 1, up);
    } catch (const Abort&) {
        // An Abort passes through unchanged. Only a database error gets the explanation put in
        // front.
        throw;
    } catch (const DbError& e) {
        throw DbError(u"Die Tätigkeit wurde nicht verschoben:\r"_s + e.message());
    }
}

void DropTaetigkeit(table::Table& rows, int taetigNr) {
    CancelEditOnError(rows, [&] {
        EnsureEditOrInsert(rows);
        rows.field(u"TS_Taetigkeit"_s).setValue(taetigNr);
        rows.post();
    });
}
