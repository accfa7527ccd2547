#pragma once

#include "commercial/commercialrulesfixture.h"
#include "commercial/documents/linerules.h"
#include "commercial/documents/positionnumbers.h"
#include "core/data/masterrules/rubrikdefaultkostart.h"
#include "core/files/programdirs.h"
#include "platform/table/database.h"
#include "platform/table/session.h"
#include "platform/table/table.h"

#include <QDate>
#include <array>
#include <memory>
#include <vector>

namespace doctest {

// The file is write-locked at another workstation: every write to it fails.
struct LockedElsewhere {
    explicit LockedElsewhere(const QString& file)
        : held(std::make_shared<table::Session>(NetDir, QStringLiteral("andere"))),
          db(table::Database::open(DataDir)) {
        db->setSession(held);
        t = std::make_unique<table::Table>(db, file);
        t->open();
        t->lockTable();
    }
    ~LockedElsewhere() { t->unlockTable(); }
    std::shared_ptr<table::Session> held;
    std::shared_ptr<table::Database> db;
    std::unique_ptr<table::Table> t;
};

// Another workstation, user "zweiter" at "BUERO2": a connection and a
// session of its own on the client.
struct SecondWorkstation {
    SecondWorkstation()
        : session(std::make_shared<table::Session>(
              NetDir, QStringLiteral("zweiter"),
              table::Session::Options{.host = QStringLiteral("BUERO2")})),
          db(table::Database::open(DataDir)) {
        db->setSession(session);
    }
    // A cursor of its own on the paper headId of headFile, as its list shows it.
    std::unique_ptr<table::Table> paper(const QString& headFile, int headId) {
        auto head = std::make_unique<table::Table>(db, headFile);
        head->open();
        EXPECT_TRUE(head->locate({QStringLiteral("R_ID")}, {headId}));
        return head;
    }
    std::shared_ptr<table::Session> session;
    std::shared_ptr<table::Database> db;
};
// How a refusal names that workstation.
inline const QString kHeldAtBuero2 =
    QStringLiteral("Der Datensatz ist von Benutzer \"zweiter\" am Arbeitsplatz \"BUERO2\" "
                   "gesperrt.");

// Another workstation books the paper headId of headFile: bit 1 of
// R_Buchung and its final number, written through a connection of its own.
inline void BookElsewhere(const QString& headFile, int headId, const QString& nr) {
    auto session = std::make_shared<table::Session>(NetDir, QStringLiteral("andere"));
    auto db = table::Database::open(DataDir);
    db->setSession(session);
    table::Table head(db, headFile);
    head.open();
    ASSERT_TRUE(head.locate({QStringLiteral("R_ID")}, {headId}));
    head.edit();
    head.field(QStringLiteral("R_Buchung")).setValue(1);
    head.field(QStringLiteral("R_Nr")).setValue(nr);
    head.post();
}

// The commercial rules on a client whose VAT table holds 0 %, 19 % and 7 %,
// with the central article 7 ("A7": 10 units at 2.00, stock kept) and
// object 5 (number 500). The editor hooks are empty.
class DocumentRules : public commercialtest::CommercialRules {
protected:
    void SetUp() override {
        CommercialRules::SetUp();
        m_savedSectionDefaults = RubrikDefaultKostart;
        DocumentFormHooksRegistry() = {};
        SetLastLineKey(0);
        SetPosNrBounds({});
        auto rates = open(QStringLiteral("Mwstsatz.db"));
        while (!rates->isEmpty()) {
            rates->first();
            rates->deleteRecord();
        }
        const double rate[] = {0.0, 19.0, 7.0};
        for (int code = 0; code < 3; ++code)
            addRow(QStringLiteral("Mwstsatz.db"), {{QStringLiteral("Mwst_ID"), code + 1},
                                                   {QStringLiteral("Mwst_Nr"), code},
                                                   {QStringLiteral("Mwst_Satz"), rate[code]}});
        addRow(QStringLiteral("Artikel.DB"),
               {{QStringLiteral("A_ID"), 7},
                {QStringLiteral("A_ObjID"), 0},
                {QStringLiteral("A_ArtNo"), QStringLiteral("A7")},
                {QStringLiteral("A_Bezeich1"), QStringLiteral("Reiniger")},
                {QStringLiteral("A_Beschreibung"), QStringLiteral("Reiniger 5 l")},
                {QStringLiteral("A_Bestandsfuehrung"), true},
                {QStringLiteral("A_Lagermenge"), 10.0},
                {QStringLiteral("A_Lagerwert"), 20.0},
                {QStringLiteral("A_EkPreis"), 2.0},
                {QStringLiteral("A_EinMengeTotal"), 0.0},
                {QStringLiteral("A_EinWertTotal"), 0.0},
                {QStringLiteral("A_Kostart"), 0},
                {QStringLiteral("A_Mwst"), 2}});
        addCustomer(1, 100);
        addObject(5, 500, 100);
        // The module's open tables (lookup cursors) see the rows added here.
        for (table::Table* t : dm->tables())
            RefreshIfActive(*t);
    }
    void TearDown() override {
        DocumentFormHooksRegistry() = {};
        SetLastLineKey(0);
        SetPosNrBounds({});
        RubrikDefaultKostart = m_savedSectionDefaults;
        CommercialRules::TearDown();
    }

    // Cost types of these numbers (and keys), unless the client has them: a
    // line names only a cost type that exists.
    void ensureCostTypes(std::initializer_list<int> numbers) {
        for (const int nr : numbers)
            if (!IntValueExists(QStringLiteral("LumoDB"), QStringLiteral("Kostart.DB"),
                                QStringLiteral("A_Nr"), nr))
                addCostType(nr, nr);
    }

    // Where a line's revenue account comes from, with 41, 42 and 43 as the
    // first cost types of the sections: activity 1 names cost type 50,
    // activity 2 none; article 8 names 11, article 7 none. The cost types exist.
    struct AccountSource {
        const char* what;
        int posTyp;
        int matId;
        int account;
    };
    std::vector<AccountSource> addAccountSources() {
        RubrikDefaultKostart = {41, 42, 43};
        ensureCostTypes({11, 41, 42, 43, 50});
        addRow(QStringLiteral("Taetig.DB"),
               {{QStringLiteral("T_ID"), 1},
                {QStringLiteral("T_Nr"), 1},
                {QStringLiteral("T_Match"), QStringLiteral("UNTERHALT")},
                {QStringLiteral("T_KostArt"), 50}});
        addRow(QStringLiteral("Taetig.DB"), {{QStringLiteral("T_ID"), 2},
                                             {QStringLiteral("T_Nr"), 2},
                                             {QStringLiteral("T_Match"), QStringLiteral("GLAS")},
                                             {QStringLiteral("T_KostArt"), 0}});
        addRow(QStringLiteral("Artikel.DB"),
               {{QStringLiteral("A_ID"), 8},
                {QStringLiteral("A_ObjID"), 0},
                {QStringLiteral("A_ArtNo"), QStringLiteral("A8")},
                {QStringLiteral("A_Bezeich1"), QStringLiteral("Tücher")},
                {QStringLiteral("A_Kostart"), 11},
                {QStringLiteral("A_Mwst"), 1}});
        for (table::Table* t : dm->tables())
            RefreshIfActive(*t);
        return {{"activity with a cost type", 1, 1, 50},
                {"activity without one", 1, 2, 41},
                {"article with a cost type", 0, 8, 11},
                {"article without one", 0, 7, 42}};
    }

    // Opens the shared head and line objects and appends a posted head.
    int newHead(table::Table& head, table::Table& lines) {
        if (!head.isOpen())
            head.open();
        if (!lines.isOpen())
            lines.open();
        head.append();
        head.post();
        return head.field(QStringLiteral("R_ID")).asInteger();
    }
    // Appends and posts a line of the current head.
    int addLine(table::Table& lines, double menge, double ePreis) {
        lines.append();
        lines.field(QStringLiteral("S_Menge")).setValue(menge);
        lines.field(QStringLiteral("S_EPreis")).setValue(ePreis);
        lines.post();
        return lines.field(QStringLiteral("S_ID")).asInteger();
    }
    QVariant valueOf(const QString& file, const QString& keyField, int key, const QString& field) {
        auto t = open(file);
        if (!t->locate({keyField}, {key}))
            return QStringLiteral("<kein Satz>");
        return t->field(field).value();
    }
    double stock() {
        return valueOf(QStringLiteral("Artikel.DB"), QStringLiteral("A_ID"), 7,
                       QStringLiteral("A_Lagermenge"))
            .toDouble();
    }
    int rows(const QString& file, const QString& field, int value) {
        return CountRecordsWithValue(datatest::kDb, file, field, value);
    }
    double num(table::Table& t, const char* field) {
        return t.field(QLatin1String(field)).asFloatOr(0.0);
    }

private:
    std::array<int, 3> m_savedSectionDefaults{};
};

} // namespace doctest
