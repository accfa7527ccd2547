/*
 * Reading the switch also refreshes the global KostenAusZeiterfassOn, so the global holds the last
 * value read, false until the first read.
 */
#include "core/data/masterrules/kostenauszeiterfass.h"

#include "core/data/datamodule.h"
#include "platform/table/table.h"

bool KostenAusZeiterfassOn = false;

bool GetKostenAusZeiterfass(table::Table& firmen) {
    KostenAusZeiterfassOn = firmen.field(QStringLiteral("F_KostenausZeiterfass")).asBooleanOr(true);
    return KostenAusZeiterfassOn;
}

bool GetKostenAusZeiterfass() {
    return GetKostenAusZeiterfass(DataModule1().TabFirmen());
}
