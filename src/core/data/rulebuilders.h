#pragma once

// Builders for the rule descriptions of the data module's tables: the
// shapes that most tables share, so that a description lists only what is
// particular to its table.

#include "core/data/recordrules.h"
#include "platform/table/table.h"

#include <QVariant>
#include <initializer_list>
#include <unordered_map>
#include <utility>

namespace rulebuilders {

inline QString text(const char* latin1) {
    return QString::fromLatin1(latin1);
}

// A table whose new records get the next key and the given defaults.
inline NumberedTableRules keyed(const char* tableObject, const char* keyField,
                                std::function<void(table::Table&)> defaults = {}) {
    NumberedTableRules r;
    r.tableObject = text(tableObject);
    r.keyField = text(keyField);
    r.defaults = std::move(defaults);
    return r;
}

// A master table with a number: the next key, the proposed number and, when
// not 0, the create right of its function.
inline NumberedTableRules numbered(const char* tableObject, int createRight, const char* keyField,
                                   const char* numberField, std::function<int()> propose) {
    NumberedTableRules r = keyed(tableObject, keyField);
    r.createRight = createRight;
    r.numberField = text(numberField);
    r.propose = std::move(propose);
    return r;
}

// Every post stamps the time and the user (the prefix's LastAccess and LastUser fields).
inline void stampWith(NumberedTableRules& r, const char* prefix) {
    r.stampAccessField = text(prefix) + QStringLiteral("LastAccess");
    r.stampUserField = text(prefix) + QStringLiteral("LastUser");
}

// One step of a cascade over the field of a dependent table; line: the
// message-list line after it; shownIn: the shared object showing the rows.
inline CascadeStep step(const char* file, const char* field, CascadeAction action,
                        const QString& line = {}, const char* shownIn = nullptr) {
    return {text(file), text(field), action, false, line, shownIn ? text(shownIn) : QString()};
}

// The same over a field that holds the master's key instead of its number.
inline CascadeStep keyStep(const char* file, const char* field, CascadeAction action,
                           const QString& line = {}, const char* shownIn = nullptr) {
    CascadeStep s = step(file, field, action, line, shownIn);
    s.byKey = true;
    return s;
}

// The same naming its rows in the delete question ("Rechnungsvorlage",
// "Rechnungsvorlagen"; for rows set to 0 as read after "Bei": "Mitarbeitern").
inline CascadeStep namedStep(const char* file, const char* field, CascadeAction action,
                             const char* one, const char* many, const QString& line = {},
                             const char* shownIn = nullptr) {
    CascadeStep s = step(file, field, action, line, shownIn);
    s.one = QString::fromUtf8(one);
    s.many = QString::fromUtf8(many);
    return s;
}

// The same over a field that holds the master's key.
inline CascadeStep namedKeyStep(const char* file, const char* field, CascadeAction action,
                                const char* one, const char* many, const QString& line = {},
                                const char* shownIn = nullptr) {
    CascadeStep s = namedStep(file, field, action, one, many, line, shownIn);
    s.byKey = true;
    return s;
}

// The step's rows are papers booked to the master's account (R_FKontoNr),
// which is his number where his masterAccountField is 0: it follows a
// renumber there.
inline CascadeStep bookedTo(CascadeStep s, const char* masterAccountField) {
    s.accountField = QStringLiteral("R_FKontoNr");
    s.masterAccountField = text(masterAccountField);
    return s;
}

// The address book's link to the record (its number in the field): cleared
// after every delete, so that the next record given the number is not linked
// to the address, and the address stays.
inline CascadeStep addressLink(const char* field) {
    return namedStep("Adress.DB", field, CascadeAction::SetZero, "Adresse", "Adressen");
}

// Rows that belong to the record (documents, contacts, definition rows):
// removed after every delete; one, many: as the delete question names them
// (nullptr: unnamed). byKey: they hold the record's key, else its number.
inline CascadeStep ownedRows(const char* file, const char* ownerField, const char* shownIn,
                             const char* one, const char* many, bool byKey = true) {
    CascadeStep s = namedStep(file, ownerField, CascadeAction::Delete, one, many, {}, shownIn);
    s.byKey = byKey;
    return s;
}

// Rows that keep a deleted record's number (see KeptRows); where: a
// condition in SQL, amount: summed in the delete question.
inline KeptRows keptRows(const char* file, const char* field, const char* one, const char* many,
                         const char* where = nullptr, const char* amount = nullptr) {
    KeptRows k;
    k.file = text(file);
    k.field = text(field);
    k.one = QString::fromUtf8(one);
    k.many = QString::fromUtf8(many);
    if (where)
        k.where = text(where);
    if (amount)
        k.amount = text(amount);
    return k;
}

// How a question names a master record: "Das neue Objekt", "einem
// gespeicherten Objekt", "das Objekt".
struct MasterWords {
    const char* newOne;
    const char* toStoredOne;
    const char* theOne;
};

inline constexpr MasterWords kObjectWords = {"Das neue Objekt", "einem gespeicherten Objekt",
                                             "das Objekt"};
inline constexpr MasterWords kTourWords = {"Die neue Tour", "einer gespeicherten Tour", "die Tour"};
inline constexpr MasterWords kCustomerWords = {"Der neue Kunde", "einem gespeicherten Kunden",
                                               "den Kunden"};
inline constexpr MasterWords kStaffWords = {"Der neue Mitarbeiter",
                                            "einem gespeicherten Mitarbeiter", "den Mitarbeiter"};
inline constexpr MasterWords kAddressWords = {"Die neue Adresse", "einer gespeicherten Adresse",
                                              "die Adresse"};

// The rows (rows: what they are to the user, "Tätigkeiten") belong to a
// stored record of the shared master object: while the master is a new
// record, adding or changing a row asks to store it first.
inline void belongToStored(NumberedTableRules& r, const char* master, const MasterWords& words,
                           const QString& rows) {
    r.storedMaster = text(master);
    r.storedMasterQuestion =
        QStringLiteral("%1 ist noch nicht gespeichert.\r%2 lassen sich nur %3 zuordnen.\r\r"
                       "Möchten Sie %4 jetzt speichern?")
            .arg(QString::fromUtf8(words.newOne), rows, QString::fromUtf8(words.toStoredOne),
                 QString::fromUtf8(words.theOne));
}

// A field name a rule gives as a literal, made into a text once: defaults
// are set on every new record (an import appends thousands), and the table
// finds a field fastest by a text it was asked for before.
inline const QString& literalName(const char* literal) {
    static std::unordered_map<const char*, QString> names; // literals outlive every rule
    auto it = names.find(literal);
    if (it == names.end())
        it = names.emplace(literal, text(literal)).first;
    return it->second;
}

inline void setFields(table::Table& t,
                      std::initializer_list<std::pair<const char*, QVariant>> values) {
    for (const auto& [name, value] : values)
        t.field(literalName(name)).setValue(value);
}

} // namespace rulebuilders
