#pragma once

#include "commercial/gui/editors/doceditdecl.h"

class QString;

// The incoming-invoice editor TF_EREdit ("Eingangsrechnung erfassen" /
// "Eingangsrechnung bearbeiten") on the shared incoming-invoice tables,
// declared on the document-editor frame: the supplier and the payment term,
// the lines with their article, object and cost-type pickers, and the
// take-over of a printed purchase order ("Bestellung (F6)").
TDocEditDecl EREditDeclaration();

// The line columns that show an incoming-invoice line's object and cost type
// as the reader knows them: the object's number for its key, the cost type's
// name for its number. The editor and the list show them alike.
widgets::GridColumn IncomingLineObjektColumn(const QString& title, int width);
widgets::GridColumn IncomingLineKostartColumn(const QString& title, int width);

// Opens the incoming invoice of TabERKopf with that number, or a new one for
// an empty number, and returns when the editor is closed.
void ShowEREditForm(const QString& nr);
