/*
 * Builds the record rules for the address book and the smaller tables, which SmallTableRules hands
 * out as one list built on its first call and shared after that. The address and
 * billing-definition tables are numbered: they have a key field, a number field and a function
 * that proposes a number. Every other table is keyed by its ID field only, and some carry a
 * defaults function that fills a new row. The address and the billing definition name the rows
 * that are deleted with them. The contact, journal and document tables are tied to a stored master
 * record through ownedRowsOf.
 */
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/numbers/counters.h"
#include "core/data/recordrules.h"
#include "core/data/rulebuilders.h"
#include "platform/table/table.h"

#include <QDate>
#include <QTime>

// The address book and the small tables: keys, defaults and the address's
// delete with its contacts, journal and protocol.

namespace {

using namespace rulebuilders;

NumberedTableRules addresses() {
    // Addresses are numbered in A_Nr, keyed by A_ID, and ProposeAdressNr proposes the number for a
    // new address.
    NumberedTableRules r = numbered("TabAdress", 0, "A_ID", "A_Nr", ProposeAdressNr);
    stampWith(r, "A_");
    r.confirmDeleteFunction = 62;
    r.formShowsRecord = true;
    r.formShowsRecordAlsoOnEditAndPost = true;
    // The contacts, the journal and the protocol hold the address's key: the
    // next address given the key would show them as its own.
    r.alwaysOnDelete = {
        ownedRows("Aansp.DB", "AA_RefID", "TabAAnsprech", "Ansprechpartner", "Ansprechpartner"),
        ownedRows("AdrJour.DB", "AJ_Adr", "TabJour", "Journaleintrag", "Journaleinträge"),
        ownedRows("AdrProto.DB", "AP_Adr", "TabProto", "Protokolleintrag", "Protokolleinträge")};
    r.numberTakenText = NumberTakenShortText();
    r.postErrorShowAndAbort = true;
    return r;
}

NumberedTableRules billingDefinitions() {
    // The proposal is the first free I_DefNo in IvDefH.DB, asked for again each time the lambda
    // runs, so it reflects rows stored since the last call.
    NumberedTableRules r = numbered("TabDefYearH", 0, "I_ID", "I_DefNo", [] {
        return GetFirstFreeNr(QStringLiteral("LumoDB"), QStringLiteral("IvDefH.DB"),
                              QStringLiteral("I_DefNo"), 1);
    });
    // The definition's rows go with it, unnamed: they are the definition.
    r.alwaysOnDelete = {ownedRows("IvDef.DB", "Def", "TabDefYear", nullptr, nullptr, false)};
    return r;
}

// Rows of a master record's own: they belong to a stored record.
NumberedTableRules ownedRowsOf(const char* tableObject, const char* keyField, const char* master,
                               const MasterWords& words, const QString& rows,
                               std::function<void(table::Table&)> defaults = {}) {
    // The defaults are moved into the keyed rules, so an empty function leaves the new row's
    // fields as the table gives them.
    NumberedTableRules r = keyed(tableObject, keyField, std::move(defaults));
    belongToStored(r, master, words, rows);
    return r;
}

NumberedTableRules keys() {
    // A new key starts with empty texts, zero for both numbers and today as the date it was given.
    NumberedTableRules r = keyed("TabSchluessel", "S_ID", [](table::Table& t) {
        setFields(t, {{"S_Objekt", QString()},
                      {"S_Halter", QString()},
                      {"S_Bezeichnung", QString()},
                      {"S_Nr", 0},
                      {"S_PersNo", 0},
                      {"S_Gegeben", QDate::currentDate()}});
    });
    r.formShowsRecord = true;
    return r;
}

} // namespace

const std::vector<NumberedTableRules>& SmallTableRules() {
    static const std::vector<NumberedTableRules> rules = {
        addresses(),
        billingDefinitions(),
        keyed("TabDefYear", "ID",
              [](table::Table& t) {
                  // A new definition row takes the I_DefNo of the row the head cursor stands on,
                  // so it joins the definition shown there; with the head closed, Def is 0.
                  table::Table& head = DataModule1().TabDefYearH();
                  t.field(QStringLiteral("Def"))
                      .setValue(head.isOpen() ? GetFieldIntOrDefault(
                                                    head.findField(QStringLiteral("I_DefNo")), 0)
                                              : 0);
              }),
        keyed("TabDvGroups", "DG_ID",
              [](table::Table& t) {
                  setFields(t, {{"DG_Type", 0},
                                {"DG_Prefix", QStringLiteral("File://")},
                                {"DG_Name", QString()},
                                {"DG_Mask", QString()},
                                {"DG_Suffix", QString()},
                                {"DG_Defpath", QString()}});
              }),
        // A protocol row starts as a manual entry of now.
        keyed("TabProto", "AP_ID",
              [](table::Table& t) {
                  setFields(t, {{"AP_Date", QDate::currentDate()},
                                {"AP_Time", QTime::currentTime()},
                                {"AP_Art", 0}});
              }),
        ownedRowsOf("TabAAnsprech", "AA_ID", "TabAdress", kAddressWords,
                    QStringLiteral("Ansprechpartner")),
        // A journal entry is written at once, as a note of now.
        ownedRowsOf("TabJour", "AJ_ID", "TabAdress", kAddressWords,
                    QStringLiteral("Journaleinträge"),
                    [](table::Table& t) {
                        setFields(t, {{"AJ_Date", QDate::currentDate()},
                                      {"AJ_TIme", QTime::currentTime()}});
                    }),
        ownedRowsOf("TabKdDV", "OD_ID", "TabKunden", kCustomerWords, QStringLiteral("Dokumente")),
        ownedRowsOf("TabObjDV", "OD_ID", "TabObjekt", kObjectWords, QStringLiteral("Dokumente")),
        ownedRowsOf("TabPersDV", "OD_ID", "TabPersonal", kStaffWords, QStringLiteral("Dokumente")),
        keys(),
        keyed("TabBerText", "ID"),
        keyed("TabAusfInterv", "AI_ID"),
        keyed("TabZahlbed", "Z_ID"),
        keyed("TabWochentage", "WT_ID"),
        keyed("TabVE", "VE_ID"),
        keyed("TabFirmen", "F_ID"),
    };
    // As a function-local static, the vector is built once, and the initialisation is thread-safe;
    // every caller gets the same list.
    return rules;
}
