/*
 * One print entry per document type: each packs its head's id, mask flag, preview flag and layout
 * file into a request and hands it, with its fixed form type, to PrintDocument. PrintDocument
 * looks up the form and runs the shared document rules.
 */
#include "printing/documents/documentprints.h"

#include "printing/documents/documentreport.h"

bool PrintInvoice(int rgId, bool maskNumber, bool preview, const QString& layoutFile,
                  QWidget* parent) {
    return PrintDocument(10000, {rgId, maskNumber, preview, layoutFile}, parent);
}

// maskNumber goes into the request, but PrepareDocumentReport ANDs it with the form's own
// maskNumber flag, so the form decides whether it takes effect.
bool PrintCreditNote(int gsId, bool maskNumber, bool preview, const QString& layoutFile,
                     QWidget* parent) {
    return PrintDocument(14000, {gsId, maskNumber, preview, layoutFile}, parent);
}

// This is the only entry that forwards printer settings; PrintDocument applies them after
// preparation.
bool PrintOfferLetter(int angId, bool preview, const QString& layoutFile, QWidget* parent,
                      const report::PrintSettings* printer) {
    return PrintDocument(11000, {angId, false, preview, layoutFile, printer}, parent);
}

bool PrintOffer(int angId, bool preview, const QString& layoutFile, QWidget* parent) {
    // The remaining entries pass false for maskNumber, so their numbers always print unmasked.
    return PrintDocument(12000, {angId, false, preview, layoutFile}, parent);
}

bool PrintOrder(int auftId, bool preview, const QString& layoutFile, QWidget* parent) {
    return PrintDocument(13000, {auftId, false, preview, layoutFile}, parent);
}

bool PrintDeliveryNote(int lsId, bool preview, const QString& layoutFile, QWidget* parent) {
    return PrintDocument(40000, {lsId, false, preview, layoutFile}, parent);
}

bool PrintIncomingInvoice(int erId, bool preview, const QString& layoutFile, QWidget* parent) {
    return PrintDocument(57000, {erId, false, preview, layoutFile}, parent);
}

bool PrintBestellung(int bestId, bool preview, const QString& layoutFile, QWidget* parent) {
    return PrintDocument(76000, {bestId, false, preview, layoutFile}, parent);
}
