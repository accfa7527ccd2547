/*
 * Builds the order editor by starting from the offer editor's parameters and overriding those that
 * differ for orders: the document kind, the tables, the captions, the number handling, the
 * interval lookup, the extra booked-quantity column and how a line is filled from an article or a
 * service. The declaration made from these parameters is handed to the shared document editor. The
 * focus function only forwards to the registry's hook.
 */
#include "commercial/gui/editors/tf_auftedit.h"

#include "commercial/documents/documentediting.h"
#include "commercial/gui/editors/tf_docedit.h"
#include "core/data/numbers/counters.h"

using namespace Qt::StringLiterals;

TNumberedEditorParams AuftEditParams() {
    // Every member not set below keeps the offer editor's value, so a change to AngEditParams also
    // changes the order editor unless it is overridden here.
    TNumberedEditorParams p = AngEditParams();
    p.head = {TDocKind::Auftrag, false, 12, TLineCopyTarget::Auftrag};
    p.formClass = u"TF_AuftEdit"_s;
    p.designCaption = u"Aufträge bearbeiten"_s;
    p.newCaption = u"Auftrag erfassen"_s;
    p.editCaption = u"Auftrag bearbeiten"_s;
    p.headTable = u"TabAuftKopf"_s;
    p.lineTable = u"TabAuftSatz"_s;
    p.focusHook = &DocumentFormHooks::FocusAuftEditColumn;
    p.headGroup = u"Auftrag"_s;
    p.numberCaption = u"Auftrags-Nr."_s;
    p.numberDialogName = u"Auftragsnummer"_s;
    p.dateCaption = u"Auftragsdatum"_s;
    p.textColumnTitle = u"Auftragstext"_s;
    p.customerQuestion = u"Kundenadresse als Auftragsanschrift verwenden?"_s;
    p.helpPage = u"Auftrage.html"_s;
    p.gridName = u"GridAuft"_s;
    p.printFormType = 13000;
    p.putBackNumber = &PutBackAuftragNr;
    p.extraColumns = {{u"S_MengeGeliefert"_s, u"Abbuch."_s, 8, true}};
    p.intervalField = u"S_AusfInterv"_s;
    p.intervalTable = u"AusfIV.DB"_s;
    p.intervalKey = u"AI_ID"_s;
    p.intervalText = u"AI_Text"_s;
    // The article's price 1 is the line's price; an order has no calculation.
    p.fillArtikel = [](table::Table& line, int id) { return FillLineFromArtikel(line, id); };
    p.fillTaetigkeit = [](table::Table& line, int id) { return FillLineFromTaetigkeit(line, id); };
    p.recalcOnOpen = false;
    p.objectOnlyWhenNew = true;
    p.customerAlways = true;
    // The message states the rule it enforces: the number of an order may be changed only while
    // the order is new.
    p.numberOnlyWhenNew = u"Die Auftrags-Nummer kann nur bei neuen Aufträgen verändert werden!"_s;
    p.objectClearsAdrRefs = false;
    p.lineOnEnteringGrid = false;
    p.copyOnlyWhenNew = true;
    p.gridAfterCreate = true;
    p.calcAndLetter = false;
    p.quantityPicksUnit = true;
    return p;
}

TDocEditDecl AuftEditDeclaration() {
    return NumberedEditorDeclaration(AuftEditParams());
}

void ShowAuftEditForm(const QString& nr) {
    OpenDocumentEditor(AuftEditDeclaration(), nr);
}

// Nothing happens while no hook is registered, because the hook is tested before it is called.
void FocusAuftEditColumn(const QString& fieldComponentName) {
    if (const auto& hook = DocumentFormHooksRegistry().FocusAuftEditColumn)
        hook(fieldComponentName);
}
