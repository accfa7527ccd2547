#pragma once

#include "commercial/gui/doceditdecl.h"

class QString;

// The incoming-invoice editor TF_EREdit ("Eingangsrechnung erfassen" /
// "Eingangsrechnung bearbeiten") on the shared incoming-invoice tables,
// declared on the document-editor frame: the supplier and the payment term,
// the lines with their article, object and cost-type pickers, and the
// take-over of a printed purchase order ("Bestellung (F6)").
TDocEditDecl EREditDeclaration();

// Opens the incoming invoice of TabERKopf with that number, or a new one for
// an empty number, and returns when the editor is closed.
void ShowEREditForm(const QString& nr);
