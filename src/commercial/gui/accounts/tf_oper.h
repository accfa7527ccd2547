#pragma once

struct OpenItemWindowDecl;

// The open incoming invoices ("Offene Eingangsrechnungen", TF_OpER, right 28)
// on the open-items window: the payments made to the suppliers, the balances
// of the supplier and of all invoices, the filters, the invoice copy, the
// three lists and "Auslagern" of the settled invoices.
OpenItemWindowDecl OpErDeclaration();

// "Datenbanken › Offene Eingangsrechnungen" and the tool-bar button
// "Off. Post. ER": opens the window below the main window, or says there are
// no open incoming invoices.
void ShowOpERForm();
