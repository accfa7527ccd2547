// Entries of services that are not built yet: the menus keep them disabled
// (IsDataSafetyServiceAvailable), and a call that reaches one anyway says so
// instead of pretending to have done the work.
#include "core/rights/rightneeds.h"
#include "datasafety/backupentries.h"
#include "datasafety/datasafety.h"
#include "datasafety/datev/datevservice.h"
#include "datasafety/documentarchive/archivewindows.h"
#include "datasafety/interchangeentries.h"
#include "datasafety/interchangeservices.h"
#include "platform/errors.h"

using namespace Qt::StringLiterals;

namespace {
[[noreturn]] void notAvailable() {
    throw DbError(u"Diese Funktion steht noch nicht zur Verfügung."_s);
}
} // namespace

InterchangeServices& InterchangeServicesRegistry() {
    static InterchangeServices services;
    return services;
}

bool IsDataSafetyServiceAvailable(DataSafetyService service) {
    if (service == DataSafetyService::Datev)
        return IsDatevFormInstalled();
    if (service == DataSafetyService::ArchiveBrowsers)
        return AreArchiveBrowsersInstalled();
    if (service == DataSafetyService::DocumentViewer)
        return IsDocViewInstalled();
    if (service == DataSafetyService::ImportExport)
        return InterchangeServicesRegistry().installed();
    return DataSafetyWindowsAvailable(int(service));
}

namespace {
const InterchangeServices& interchange() {
    const InterchangeServices& services = InterchangeServicesRegistry();
    if (!services.installed())
        notAvailable();
    return services;
}
} // namespace

// The entries of the menu "Import/Export" check their rights first; these
// checks hold for any other way that reaches them.
void RunImport(const QString& table, const QString& caption, const QString& definitionFile,
               const QString& dataFile, const QString& keyField) {
    const InterchangeServices& services = interchange();
    RequireRights(ImportNeeds(ImportTargetFunction(table)));
    services.runImport(table, caption, definitionFile, dataFile, keyField);
}
bool RunExport(const QString& table, const QString& caption, const QString& definitionFile,
               const QString& outputFile, const QString& filter, int left, int top) {
    const InterchangeServices& services = interchange();
    RequireRight(ExportRightOf(kInterchangeFunction));
    return services.runExport(table, caption, definitionFile, outputFile, filter, left, top);
}
int EditDefinitionFile(const QString& fileName, int left, int top) {
    const InterchangeServices& services = interchange();
    RequireRight(EditRightOf(kInterchangeFunction));
    return services.editDefinitionFile(fileName, left, top);
}
void ShowExportForm() {
    const InterchangeServices& services = interchange();
    RequireRight(ExportRightOf(kInterchangeFunction));
    services.showExportForm();
}
QString TableFilterText(const QString& table) {
    return interchange().tableFilter(table);
}
