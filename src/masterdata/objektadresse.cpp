/*
 * Copies an address into the current row of an object table. The address comes from the object's
 * customer, from the object's own address fields, or from an address given by its number. It is
 * read into a TAdressRec under the source's column prefix and written back under the caller's
 * prefix. A missing customer, or a customer or address that cannot be read, shows an error and
 * writes nothing.
 */
#include "masterdata/objektadresse.h"

#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/lookups/lookups.h"
#include "core/messages/messagecatalog.h"
#include "core/messages/messages.h"
#include "masterdata/adressrec.h"
#include "platform/table/table.h"

using namespace Qt::StringLiterals;

QString ObjektOhneKundeText() {
    return LoadMessage(64904);
}

bool CopyAddressIntoObjekt(table::Table& objekt, ObjektAddressSource source, const QString& prefix,
                           int adressNr) {
    // A closed or empty table has no current row to write to.
    if (!objekt.isOpen() || objekt.isEmpty())
        return false;
    const QString key = u"O_ID"_s;
    const QVariant id = objekt.field(key).value();
    TAdressRec rec;
    switch (source) {
    case ObjektAddressSource::Kunde: {
        const int kunde = FieldInt(objekt, u"O_Kunde"_s);
        // An object without a customer number (0) cannot take the customer's address.
        if (kunde == 0) {
            ShowError(ObjektOhneKundeText());
            return false;
        }
        if (!ReadAdressRec(DataModule1().TabLUKunden(), GetKundeIdByNr(kunde), u"K_ID"_s, rec,
                           u"K_"_s)) {
            ShowError(LoadMessage(64746));
            return false;
        }
        break;
    }
    case ObjektAddressSource::Objekt:
        ReadAdressRec(objekt, id, key, rec, u"O_"_s);
        break;
    case ObjektAddressSource::Adresse:
        if (!ReadAdressRec(DataModule1().TabLUAdress(), AdressIDOfNr(adressNr), u"A_ID"_s, rec,
                           u"A_"_s)) {
            ShowError(LoadMessage(64745));
            return false;
        }
        break;
    }
    return WriteAdressRec(objekt, id, key, rec, false, prefix);
}
