/*
 * Builds and keeps the one report the form designer works on, owned by a function-local static
 * pointer. GetControlList drops any earlier base report first, so a failure leaves none. It then
 * creates the report of the form type, applies its layout file when one exists, converts the
 * margins to design pixels and hands out pointers into the report's components. Those pointers
 * live until FreeBaseReport or the next GetControlList.
 */
#include "printing/forms/basereport.h"

#include "core/data/worktables/layoutfiles.h"
#include "core/messages/messages.h"
#include "platform/report/report.h"
#include "platform/report/reportreader.h"
#include "printing/forms/formlayout.h"
#include "printing/forms/formtypes.h"
#include "printing/forms/layoutvalues.h"
#include "printing/forms/printeroptions.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace {

std::unique_ptr<report::Report>& baseReport() {
    static std::unique_ptr<report::Report> base;
    return base;
}

} // namespace

bool GetControlList(int formType, const QString& layoutFile, QList<ControlEntry>& list,
                    DesignMargins& margins) {
    FreeBaseReport();
    const FormTypeInfo* type = FindFormType(formType);
    if (!type || !report::hasReportDefinition(type->reportClass.toString())) {
        ShowError(u"Basis-Report nicht zugewiesen (GetControlList("_s + QString::number(formType) +
                  u')');
        return false;
    }
    auto created = report::Report::create(type->reportClass.toString());
    if (!ExistingLayoutFile(layoutFile).isEmpty())
        ApplyFormLayout(created.get(), layoutFile);
    else {
        // A new form starts on the default printer and bin, not on those of
        // whatever was printed last.
        ResetPrinterOptions();
        ShowInfo(u"Neue Formulardefinition wird erzeugt!"_s);
    }
    report::ReportDefinition& def = created->def();
    margins.left = DesignPixelsOfMm(def.marginLeft);
    margins.right = DesignPixelsOfMm(def.marginRight);
    margins.top = DesignPixelsOfMm(def.marginTop);
    margins.bottom = DesignPixelsOfMm(def.marginBottom);
    // Paper width less both margins, in millimetres before the conversion: 210 mm paper with 20
    // and 15 mm margins gives 175 mm.
    margins.printWidth = DesignPixelsOfMm(PaperMm(def).width() - def.marginLeft - def.marginRight);
    list.clear();
    for (report::Component& c : def.components)
        list.append({c.name, &c});
    // Stored last; moving the owning pointer leaves the report itself in place, so the component
    // pointers already listed stay valid.
    baseReport() = std::move(created);
    return true;
}

void FreeBaseReport() {
    baseReport().reset();
}

report::Report* BaseReport() {
    return baseReport().get();
}
