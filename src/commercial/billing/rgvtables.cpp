/*
 * Binds the rules of an invoice template's head and line tables: defaults for new rows, the line
 * calculation before each line post, the VAT code a typed rate selects, the check of a line's
 * S_Rechmode against the activities planned for the template's object, and the head's interval
 * name and plan date. BindRgvTableRules is the one entry point; it hands LineTableRules and
 * HeadTableRules to the common document binders and hooks the head's post-error retry. The line
 * closures reach the head through a captured pointer, so the head table object must outlive the
 * bound line rules.
 */
#include "commercial/billing/rgvtables.h"

#include "commercial/billing/invoicetemplates.h"
#include "commercial/documents/documentrules.h"
#include "commercial/documents/documentservices.h"
#include "commercial/documents/documentsums.h"
#include "commercial/documents/linerules.h"
#include "commercial/documents/vatlookups.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/lookups/lookups.h"
#include "core/data/masterrules/masterreferences.h"
#include "core/messages/messages.h"
#include "core/values/datetimevalue.h"
#include "platform/errors.h"
#include "platform/table/table.h"

#include <QDate>
#include <cmath>

using table::Field;
using table::Table;
using table::TableError;

namespace {

const QString kRechmode = QStringLiteral("S_Rechmode");

// Only fields the table has are set, so the same defaults serve both a fresh head and the retry
// after a key clash in headPostError.
void headDefaults(Table& head) {
    SetFieldsIfPresent(head, {{QStringLiteral("R_AutoLS"), false},
                              {QStringLiteral("R_Ausgesetzt"), false},
                              {QStringLiteral("R_LeerRechnungErlaubt"), false}});
}

// The object of the line's template: the head's when it is the line's own.
int objektOfLine(Table& line, Table& head) {
    const int ref = FieldInt(line, QStringLiteral("S_Ref"));
    if (head.isOpen() && !head.isEmpty() && FieldInt(head, QStringLiteral("R_ID")) == ref)
        return FieldInt(head, QStringLiteral("R_ObjektNr"));
    // A head other than the one the shared cursor stands on is found by R_ID in a temporary cursor
    // on the same table; a missing head gives object 0.
    auto heads = OpenTempTable(QStringLiteral("LumoDB"), head.tableName());
    return heads->locate({QStringLiteral("R_ID")}, {ref})
               ? FieldInt(*heads, QStringLiteral("R_ObjektNr"))
               : 0;
}

bool activityPlanned(int objektNr, int taetigNr) {
    // Any 0 refuses: no object, no activity, or no planned object activity found.
    return objektNr != 0 && taetigNr != 0 && FindObjTaetId(objektNr, taetigNr) != 0;
}

void lineDefaults(Table& line) {
    // A new template line starts with no source, reference, revenue account or commission,
    // S_QuellNr "manuell" and S_Rechmode 0, a mode RgvRechmodeAllowed always accepts.
    std::vector<std::pair<QString, QVariant>> values = NewLineValues();
    values.insert(values.end(), {{QStringLiteral("S_Quelle"), 0},
                                 {QStringLiteral("S_QuellNr"), QStringLiteral("manuell")},
                                 {QStringLiteral("S_RefID"), 0},
                                 {QStringLiteral("S_SrcNr"), QString()},
                                 {QStringLiteral("S_Origin"), 0},
                                 {QStringLiteral("S_ErloesKonto"), 0},
                                 {QStringLiteral("S_ProvisID"), 0},
                                 {kRechmode, 0}});
    SetFieldsIfPresent(line, values);
}

TDateTime storedDate(Table& head, const QString& name) {
    const Field& f = head.field(name);
    return f.isNull() ? EmptyDate : DateTimeOfDate(f.asDate());
}

// A rate typed into S_Mwst chooses the code whose rate it is today. The
// line calculation writes the rate of the line's own code at the
// document's date: that one keeps the code.
void rateChoosesCode(TDataModule1& dm, Table& line, Table& head, Field& rate) {
    // Rates written while a new record is initialised, and a cleared rate, leave the code alone.
    if (dm.IsInitNewRecord() || rate.isNull())
        return;
    const int code = FieldInt(line, QStringLiteral("S_MwstKz"));
    const TDateTime date = head.isOpen() && !head.isEmpty()
                               ? DocumentVatDate(storedDate(head, QStringLiteral("R_DatumDruck")),
                                                 storedDate(head, QStringLiteral("R_DatumErstell")),
                                                 DateTimeOfDate(QDate::currentDate()))
                               : DateTimeOfDate(QDate::currentDate());
    // The VAT date comes from the head's print and creation dates and today, or is today without a
    // head row; a rate equal within 0.0001 to the code's own rate at that date keeps the code,
    // e.g. code rate 19 and S_Mwst 19.00001.
    if (std::abs(GetVatRateAt(code, date) - rate.asFloat()) < 0.0001)
        return;
    // Any other rate picks the code that has that rate today, not at the document's date, and
    // S_MwstKz is written only when that code differs.
    const int chosen = VatCodeOfRate(rate.asFloat(), DateTimeOfDate(QDate::currentDate()));
    if (chosen != code)
        line.field(QStringLiteral("S_MwstKz")).setValue(chosen);
}

void checkRechmode(TDataModule1& dm, Table& line, Table& head, Field& mode) {
    if (dm.IsInitNewRecord())
        return;
    // Runs as a check on S_Rechmode: a mode the line's object does not allow shows the refusal and
    // aborts the change.
    if (!RgvRechmodeAllowed(line, objektOfLine(line, head), mode.asIntegerOr(0))) {
        ShowError(RgvRechmodeRefusedText);
        throw Abort{};
    }
}

table::PostErrorAction headPostError(Table& head, const TableError& e) {
    // Another workstation took the key meanwhile: a fresh one, the defaults
    // again, and post once more.
    if (e.kind() == TableError::KeyViolation && head.state() == table::TableState::Insert &&
        IntValueExists(QStringLiteral("LumoDB"), head.tableName(), QStringLiteral("R_ID"),
                       FieldInt(head, QStringLiteral("R_ID")))) {
        head.field(QStringLiteral("R_ID")).setValue(GetNextId(head, QStringLiteral("R_ID")));
        headDefaults(head);
        return table::PostErrorAction::Retry;
    }
    // Any other error, or a key clash on an edit, fails the post.
    return table::PostErrorAction::Fail;
}

} // namespace

bool RgvRechmodeAllowed(Table& line, int objektNr, int mode) {
    // Modes 0 and 1 need nothing; from 2 on the line needs S_PosTyp 1 (a missing one counts as 4
    // and refuses) and S_SrcNr, trimmed and read as a number, an activity planned for the object;
    // e.g. " 12 " checks activity 12, and text that is no number gives 0 and refuses.
    if (mode < 2)
        return true;
    return FieldInt(line, QStringLiteral("S_PosTyp"), 4) == 1 &&
           activityPlanned(objektNr, FieldText(line, QStringLiteral("S_SrcNr")).trimmed().toInt());
}

bool RgvActivityAllowed(Table& line, int objektNr, int taetigNr) {
    // The same test from the other side: the line's stored mode with the activity number the
    // caller is about to set.
    if (FieldInt(line, kRechmode) < 2)
        return true;
    return FieldInt(line, QStringLiteral("S_PosTyp"), 4) == 1 &&
           activityPlanned(objektNr, taetigNr);
}

void BindRgvTableRules(TDataModule1& dm, Table& head, Table& lines, const TRgvTableRules& rules) {
    // The closures below hold this pointer, not a copy, so they always work on the caller's head
    // object.
    Table* headObject = &head;

    LineTableRules r;
    r.recalcFields = {QStringLiteral("S_Menge"), QStringLiteral("S_EPreis"),
                      QStringLiteral("S_MwstKz")};
    r.defaults = lineDefaults;
    r.focusAfterNew = [] {
        if (const auto& focus = DocumentFormHooksRegistry().FocusRgvEditColumn)
            focus(QStringLiteral("TabRgvSatzS_Menge"));
    };
    r.afterWrite = r.focusAfterNew;
    r.beforePost = [headObject](TDataModule1&, Table& line) {
        // Every line post recalculates the line against the head first.
        CalcDocumentLine(line, *headObject);
    };
    r.fieldRules.emplace_back(QStringLiteral("S_Mwst"),
                              [headObject](TDataModule1& module, Table& line, Field& rate) {
                                  rateChoosesCode(module, line, *headObject, rate);
                              });
    r.fieldChecks.emplace_back(kRechmode,
                               [headObject](TDataModule1& module, Table& line, Field& mode) {
                                   checkRechmode(module, line, *headObject, mode);
                               });
    BindCommonLineRules(dm, lines, &head, r);

    HeadTableRules h;
    h.defaults = headDefaults;
    // The lines have no bookings: one delete of them all, in the head's transaction.
    h.deleteLinesThroughLineObject = false;
    // Copied into the closure, so the bound rule does not follow later changes to rules.
    const bool planDate = rules.intervalPlanDate;
    h.fieldRules.emplace_back(
        QStringLiteral("R_Intervall"), [planDate](TDataModule1&, Table& t, Field& interval) {
            // Each interval change sets R_IVname; a missing interval reads as 0.
            t.field(QStringLiteral("R_IVname")).setValue(GetIvDefComment(interval.asIntegerOr(0)));
            if (planDate)
                UpdateRgvPlanDatum(t);
        });
    BindDocumentHeadRules(dm, head, lines, h);
    // A customer, cost type or employee typed into the window's own objects
    // is refused as it is into the data module's.
    BindMasterReferences(dm, head);
    BindMasterReferences(dm, lines);
    head.onPostError = headPostError;
    // Without head inserts allowed, every insert on the head shows a message and aborts before a
    // row is made.
    if (!rules.headInsert)
        head.beforeInsert += [](Table&) {
            ShowError(RgvHeadInListText);
            throw Abort{};
        };
}
