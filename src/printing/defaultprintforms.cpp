#include "printing/defaultprintforms.h"

#include "core/data/layoutfiles.h"
#include "core/data/printformrows.h"
#include "core/data/printforms.h"
#include "core/files/filehelpers.h"
#include "core/files/filelookup.h"
#include "core/files/programdirs.h"
#include "core/messages/messages.h"
#include "platform/errors.h"
#include "platform/report/report.h"
#include "platform/report/reportreader.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "printing/formtypes.h"
#include "printing/layoutfile.h"

#include <algorithm>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

void writeLayout(const FormTypeInfo& type, const QString& path) {
    const auto rep = report::Report::create(type.reportClass.toString());
    const QByteArray bytes =
        WriteFormLayout(*rep, type.catalogueName.toString(), PrinterOptionValues{});
    if (WriteDataFile(path, bytes) != DataFileWrite::Written)
        throw DbError(u"Die Formulardatei "_s + path + u" kann nicht geschrieben werden."_s);
}

// Shipped layouts of earlier versions that printed figures without their
// captions, names and line amounts: the controls they had switched off, and
// the columns of their bands, since moved and widened so that every caption
// fits (left and width now, then; design pixels).
struct ColumnPlace {
    int leftNow, widthNow, leftThen, widthThen;
};
struct RetiredLayout {
    int formType;
    std::vector<const char*> offThen;
    std::vector<const char*> movedBands;
    std::vector<ColumnPlace> columns;
};
const std::vector<ColumnPlace> kCostColumnsThen = {
    {0, 48, 0, 56},     {54, 158, 60, 236}, {216, 92, 300, 72}, {310, 92, 376, 72},
    {404, 92, 452, 72}, {498, 92, 528, 72}, {592, 92, 604, 72}};
const RetiredLayout kRetiredLayouts[] = {
    {58000,
     {"L_Zeitbereich", "L_GrpDiff", "L_GrpErloes", "L_GrpSaldo", "L_LineDiff", "D_ObjektName",
      "D_Zugang", "D_Diff"},
     {"QRGroup1", "SubDetail1"},
     kCostColumnsThen},
    {59000,
     {"L_Zeitbereich", "L_GrpDiff", "L_GrpErloes", "L_GrpSaldo", "L_LineDiff", "H_ObjektName",
      "D_Zugang", "D_Diff"},
     {"QRGroup1", "SubDetail1"},
     kCostColumnsThen},
};

// The layout as the earlier version shipped it.
std::unique_ptr<report::Report> shippedThen(const QString& reportClass,
                                            const RetiredLayout& retired) {
    auto rep = report::Report::create(reportClass);
    for (report::Component& c : rep->def().components) {
        const bool moved =
            std::any_of(retired.movedBands.begin(), retired.movedBands.end(),
                        [&](const char* band) { return c.parent == QLatin1StringView(band); });
        if (!moved)
            continue;
        for (const ColumnPlace& place : retired.columns)
            if (c.left == place.leftNow && c.width == place.widthNow) {
                c.left = place.leftThen;
                c.width = place.widthThen;
                break;
            }
    }
    for (const char* name : retired.offThen)
        rep->component(QString::fromLatin1(name)).enabled = false;
    return rep;
}

// A layout file still exactly as an earlier version shipped it gets the
// current design; one the firm has changed in any way stays as it is. The
// file is compared as read, so the way it was written does not matter.
bool refreshRetiredLayout(const FormTypeInfo& type, const QString& path) {
    const RetiredLayout* retired = nullptr;
    for (const RetiredLayout& r : kRetiredLayouts)
        if (r.formType == type.type)
            retired = &r;
    QStringList lines;
    if (!retired || !LoadLayoutLines(path, lines))
        return false;
    const QString reportClass = type.reportClass.toString();
    const QString title = type.catalogueName.toString();
    QString fileTitle;
    for (const QString& line : lines)
        if (line.startsWith(u"FRMTITLE:"_s, Qt::CaseInsensitive))
            fileTitle = line.mid(9);
    const auto asRead = report::Report::create(reportClass);
    PrinterOptionValues options;
    ReadFormLayout(lines, *asRead, options);
    const auto asShipped = shippedThen(reportClass, *retired);
    if (fileTitle != title || WriteFormLayout(*asRead, title, options) !=
                                  WriteFormLayout(*asShipped, title, PrinterOptionValues{}))
        return false;
    writeLayout(type, ExistingLayoutFile(path));
    return true;
}

void addRow(table::Table& forms, const FormTypeInfo& type, int id, const QString& fileName) {
    forms.append();
    forms[u"QF_ID"_s] = id;
    forms[u"Q_FormType"_s] = type.type;
    forms[u"Q_SelectGroup"_s] = PrintFormSelectGroup(type.type);
    forms[u"Q_Protect"_s] = false;
    forms[u"Q_Filename"_s] = fileName;
    forms[u"Q_Comment"_s] = type.catalogueName.toString();
    forms.post();
}

void ensureForms() {
    const QString layoutDir = GetMandantQrfdDir(0);
    table::Database::Options options;
    options.create = false;
    auto db = table::Database::open(TemplateDataDir, options);
    // An old template gets its print-form table with its upgrade.
    if (!db->exists(u"QrFrmDef.DB"_s))
        return;
    table::Table forms(db, u"QrFrmDef.DB"_s);
    forms.open();
    for (const FormTypeInfo& type : FormTypes()) {
        if (type.reportClass.isEmpty() || !report::hasReportDefinition(type.reportClass.toString()))
            continue;
        // A type the template's catalogue lacks is not imported into clients either.
        if (!forms.findKey({type.type}))
            continue;
        const int id = DefaultFormIdOfType(type.type);
        QString path = FindFileIgnoringCase(layoutDir, LayoutFileName(id));
        if (path.isEmpty()) {
            if (!EnsureDirectory(layoutDir))
                throw DbError(u"Das Verzeichnis "_s + layoutDir +
                              u" kann nicht erstellt werden."_s);
            path = layoutDir + LayoutFileName(id);
            writeLayout(type, path);
        } else {
            refreshRetiredLayout(type, path);
        }
        if (!forms.findKey({id}))
            addRow(forms, type, id, path.mid(path.lastIndexOf(u'/') + 1));
    }
}

// The shipped form of the type for the open client, when its catalogue
// knows the type and it has no user form of it.
bool ensureClientForm(table::Table& forms, const FormTypeInfo& type) {
    if (type.reportClass.isEmpty() || !report::hasReportDefinition(type.reportClass.toString()))
        return false;
    const int id = DefaultFormIdOfType(type.type);
    if (!forms.findKey({type.type}) || forms.findKey({id}) || FirstUserPrintForm(type.type) != 0)
        return false;
    QString path = FindFileIgnoringCase(QrfdDir, LayoutFileName(id));
    if (path.isEmpty()) {
        if (!EnsureDirectory(QrfdDir))
            throw DbError(u"Das Verzeichnis "_s + QrfdDir + u" kann nicht erstellt werden."_s);
        path = QrfdDir + LayoutFileName(id);
        // The template's layout may carry the firm's own changes.
        const QString shipped = FindFileIgnoringCase(GetMandantQrfdDir(0), LayoutFileName(id));
        if (shipped.isEmpty() || !CopyFileKeepDate(shipped, path))
            writeLayout(type, path);
    }
    addRow(forms, type, id, path.mid(path.lastIndexOf(u'/') + 1));
    return true;
}

} // namespace

int EnsureClientDefaultPrintForms(const QList<int>& formTypes) {
    // No client open: no layout directory to write to.
    if (QrfdDir.isEmpty())
        return 0;
    table::Table forms(table::aliases::database(u"LumoDB"_s), u"QrFrmDef.DB"_s);
    forms.open();
    int added = 0;
    for (int formType : formTypes)
        if (const FormTypeInfo* type = FindFormType(formType))
            added += ensureClientForm(forms, *type) ? 1 : 0;
    return added;
}

int RefreshShippedLayouts(const QList<int>& formTypes) {
    if (QrfdDir.isEmpty())
        return 0;
    int refreshed = 0;
    for (int formType : formTypes)
        if (const FormTypeInfo* type = FindFormType(formType))
            refreshed +=
                refreshRetiredLayout(*type, QrfdDir + LayoutFileName(DefaultFormIdOfType(formType)))
                    ? 1
                    : 0;
    return refreshed;
}

bool EnsureDefaultPrintForms() {
    try {
        ensureForms();
        return true;
    } catch (const DbError& error) {
        ShowError(error.message());
        return false;
    }
}
