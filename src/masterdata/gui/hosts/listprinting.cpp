/*
 * Registers the printer that table-form print buttons call: the button's type, entry and tag form
 * a ListPrintButton, which the button's optional prepare step may adjust before it runs with the
 * form's choosers.
 */
#include "masterdata/gui/hosts/listprinting.h"

#include "masterdata/gui/hosts/tf_tableform.h"
#include "printing/gui/printbutton.h"
#include "printing/lists/listbutton.h"

void InstallListPrinting() {
    SetListPrinter([](TF_TableForm& form, const PrintButtonDecl& button) {
        ListPrintButton list{button.formType, button.entry, button.tag};
        if (button.prepare)
            button.prepare(form, list);
        RunListPrintButton(list, WindowPrintFormChoosers(&form));
    });
}
