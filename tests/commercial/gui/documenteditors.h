#pragma once

#include "commercial/gui/billing/tf_rgvedit.h"
#include "commercial/gui/editors/tf_angedit.h"
#include "commercial/gui/editors/tf_auftedit.h"
#include "commercial/gui/editors/tf_gsedit.h"
#include "commercial/gui/editors/tf_lsedit.h"
#include "commercial/gui/editors/tf_rgedit.h"
#include "commercial/gui/purchasing/tf_bestedit.h"
#include "commercial/gui/purchasing/tf_eredit.h"
#include "commercial/gui/rgeditfixture.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

namespace documenteditors {

using Values = QList<std::pair<QString, QVariant>>;

// A document editor on a stored document: the document's files, its head's
// values beyond R_ID and R_Nr, how the user opens it, the line's price
// typed into the grid, and the field under the lines that takes typing with
// two values it takes (none where the fields there change only through
// their pickers).
struct Editor {
    const char* name;
    QString headFile;
    QString lineFile;
    Values head;
    std::function<void(int id, const QString& nr)> open;
    QString priceField = QStringLiteral("S_EPreis");
    QString panelField;
    QStringList panelTexts;
};

// The supplier the purchase documents name.
inline constexpr int kSupplierNr = 70001;

// Every document editor, on a document of object 500 and customer 100 (the
// purchase documents: of supplier kSupplierNr), made by hand where the kind
// knows it.
inline std::vector<Editor> AllEditors() {
    const auto byNr = [](void (*show)(const QString&)) {
        return [show](int, const QString& nr) { show(nr); };
    };
    const Values object{{QStringLiteral("R_ObjektNr"), 500},
                        {QStringLiteral("R_KundenNr"), 100},
                        {QStringLiteral("R_DatumDruck"), QDate(2006, 12, 15)},
                        {QStringLiteral("R_DatumErstell"), QDate(2006, 12, 15)}};
    const Values manual = object + Values{{QStringLiteral("R_Creator"), 1}};
    const QString price = QStringLiteral("S_EPreis");
    const QString kurz = QStringLiteral("S_Kurztext");
    const QStringList texts{QStringLiteral("Glasreinigung"), QStringLiteral("Fensterreinigung")};
    return {
        {"Rechnung", QStringLiteral("Rechkopf.DB"), QStringLiteral("Rechsatz.db"), manual,
         byNr(ShowRgEditForm), price, kurz, texts},
        {"Angebot", QStringLiteral("Angkopf.DB"), QStringLiteral("AngSatz.DB"), manual,
         byNr(ShowAngEditForm), price, kurz, texts},
        {"Auftrag", QStringLiteral("Auftkopf.DB"), QStringLiteral("Auftsatz.DB"), manual,
         byNr(ShowAuftEditForm), price, kurz, texts},
        {"Rechnungsvorlage", QStringLiteral("Rgvkopf.db"), QStringLiteral("RgvSatz.DB"),
         object + Values{{QStringLiteral("R_Intervall"), 0}},
         [](int id, const QString&) { ShowRgvEditForm(id); }, price, kurz, texts},
        {"Lieferschein", QStringLiteral("LSkopf.DB"), QStringLiteral("LSsatz.DB"), object,
         [](int, const QString& nr) { EditLieferschein(nr, 0, false, 0, 0); }},
        {"Gutschrift", QStringLiteral("GSkopf.DB"), QStringLiteral("GSSatz.DB"), manual,
         byNr(EditGutschrift)},
        {"Bestellung",
         QStringLiteral("bestkopf.db"),
         QStringLiteral("bestsatz.db"),
         {{QStringLiteral("R_LiefNr"), kSupplierNr}},
         byNr(ShowBestEditForm),
         price,
         QStringLiteral("S_KostenKonto"),
         {QStringLiteral("4400"), QStringLiteral("4500")}},
        {"Eingangsrechnung",
         QStringLiteral("ERkopf.DB"),
         QStringLiteral("ERSatz.DB"),
         {{QStringLiteral("R_KundenNr"), kSupplierNr}},
         byNr(ShowEREditForm),
         QStringLiteral("S_Netto")},
    };
}

// The editor of that name.
inline Editor EditorNamed(const char* name) {
    for (Editor& e : AllEditors())
        if (QByteArray(e.name) == name)
            return e;
    return {};
}

// Those whose field under the lines takes typing.
inline std::vector<Editor> EditorsTypedUnderTheLines() {
    std::vector<Editor> typed;
    for (Editor& e : AllEditors())
        if (!e.panelField.isEmpty())
            typed.push_back(std::move(e));
    return typed;
}

// The invoice editor's client with the supplier the purchase documents name
// and the cost types typed under an order's lines.
class EditorsClient : public rgedittest::RgEdit {
protected:
    void SetUp() override {
        RgEdit::SetUp();
        addRow(QStringLiteral("Liefrnt.db"), {{QStringLiteral("K_ID"), 1},
                                              {QStringLiteral("K_Nr"), kSupplierNr},
                                              {QStringLiteral("K_Match"), QStringLiteral("NORD")}});
        // The cost types typed under an order's lines: a line names one that exists.
        for (const int nr : {4400, 4500})
            addRow(QStringLiteral("Kostart.DB"), {{QStringLiteral("A_ID"), nr},
                                                  {QStringLiteral("A_Nr"), nr},
                                                  {QStringLiteral("A_RubrikNr"), 2}});
    }
};

} // namespace documenteditors
