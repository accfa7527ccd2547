/*
 * Gathers the master-data form declarations into two lists for the declaration test, each built
 * anew on every call from the declaration functions of the form headers: the table forms, and the
 * list forms opened modally.
 */
#include "masterdata/gui/hosts/tableforms.h"

#include "masterdata/gui/articles/liefartform.h"
#include "masterdata/gui/docforms.h"
#include "masterdata/gui/hosts/listformdecl.h"
#include "masterdata/gui/hosts/tableformdecl.h"
#include "masterdata/gui/objects/fremdleistform.h"
#include "masterdata/gui/objects/schluesselform.h"
#include "masterdata/gui/smalltables/dvgroupsform.h"
#include "masterdata/gui/smalltables/mwstform.h"
#include "masterdata/gui/smalltables/smalltableforms.h"
#include "masterdata/gui/smalltables/zahlintervform.h"

QList<TableFormDecl> TableFormDecls() {
    QList<TableFormDecl> decls = {MwstFormDecl(),       ZahlBedFormDecl(),      ZahlartFormDecl(),
                                  MengEinhFormDecl(),   KrankenkasseFormDecl(), BankenFormDecl(),
                                  ZahlIntervFormDecl(), LiefArtFormDecl()};
    decls.append(DvGroupsFormDecl());
    // One document form per row of DocFamily(), so the number of declarations follows that family.
    for (const DocFamilyRow& row : DocFamily())
        decls.append(DocFormDecl(row));
    return decls;
}

QList<ListFormDecl> ModalListFormDecls() {
    return {SchluesselFormDecl(), FremdleistFormDecl()};
}
