#include "core/data/documentrules/deliverynotelinks.h"

#include "core/data/searchcursor.h"
#include "platform/table/database.h"
#include "platform/table/table.h"

using namespace Qt::StringLiterals;

namespace {

const QString kNotes = u"LSkopf.DB"_s;

QString text(const table::Field& field) {
    return field.asStringOr(QString()).trimmed();
}

} // namespace

void ForEachDeliveryNoteOfInvoice(const QString& alias, int objektNr, const QString& invoiceNr,
                                  const std::function<void(table::Table& note)>& fn) {
    const QString nr = invoiceNr.trimmed();
    if (nr.isEmpty() || !table::aliases::database(alias)->exists(kNotes))
        return;
    auto notes = OpenSearchTable(alias, kNotes, u"R_IObjektNr"_s);
    notes->setRange({objektNr}, {objektNr});
    const table::Field& rechNr = notes->field(u"R_RechNr"_s);
    for (notes->first(); !notes->eof() && !notes->isEmpty(); notes->next())
        if (text(rechNr) == nr)
            fn(*notes);
}

int RenameDeliveryNoteInvoice(int objektNr, const QString& oldNr, const QString& newNr) {
    if (oldNr.trimmed() == newNr.trimmed())
        return 0;
    int renamed = 0;
    ForEachDeliveryNoteOfInvoice(u"LumoDB"_s, objektNr, oldNr, [&](table::Table& note) {
        note.edit();
        note.field(u"R_RechNr"_s).setValue(newNr.trimmed());
        note.post();
        ++renamed;
    });
    return renamed;
}
