/*
 * Builds the document-management forms for customers, objects and staff from one shared
 * declaration. DocFamily lists the three variants with their tables, owner table, caption word,
 * placement section and optional transfer action; DocFormDecl turns a row into a form, and the
 * Show functions open the variant named by form class. The row actions open a row's target, choose
 * its group, pick a file or folder for it, or move the stored folder of one or all matching rows.
 * File and folder choice goes through replaceable dialog hooks, installed with SetDocFileDialogs
 * and otherwise falling back to the Qt file dialogs.
 */
#include "masterdata/gui/docforms.h"

#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/lookups/lookups.h"
#include "core/files/filedialogfilter.h"
#include "core/files/programdirs.h"
#include "core/messages/messages.h"
#include "core/settings/formplacement.h"
#include "masterdata/dialogs/pickers.h"
#include "masterdata/dialogs/pickertable.h"
#include "masterdata/documentrows.h"
#include "masterdata/documenttargets.h"
#include "masterdata/gui/hosts/tableformactions.h"
#include "masterdata/gui/hosts/tf_tableform.h"
#include "platform/errors.h"
#include "platform/table/table.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datasource.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;
using widgets::FieldDecl;
using widgets::FieldKind;

namespace {

const QString kTargetLabel = u"lbTarget"_s;
const QString kNoTarget = u"....."_s;

DocFileDialogs& dialogs() {
    // Holds the installed dialog hooks for the whole program; empty members mean the Qt dialogs
    // are used.
    static DocFileDialogs installed;
    return installed;
}

QString chooseFile(QWidget* parent, const QString& directory, const QString& fileName,
                   const QString& filters) {
    if (dialogs().openFile)
        return dialogs().openFile(parent, directory, fileName, filters);
    return QFileDialog::getOpenFileName(parent, u"Dokument auswählen"_s,
                                        QDir(directory).filePath(fileName), filters);
}

int ownerNumber(const DocFamilyRow& row) {
    table::Table& owner = DataModule1().table(row.ownerTable);
    // A closed owner table gives 0, so the caption then reads for example "[Kunde 0]".
    return owner.isOpen() ? FieldInt(owner, row.ownerNrField) : 0;
}

void transferKdDoc(TF_TableForm& form) {
    // The object picker is limited to the current customer's K_Nr and opens just below the form's
    // top edge.
    const int objektNr = SelectObjektOfKunde(0, FieldInt(DataModule1().TabKunden(), u"K_Nr"_s), 400,
                                             form.x(), form.y() + 64, QString());
    TransferKdDocToObjekt(form.table(), objektNr);
}

void transferObjDoc(TF_TableForm& form) {
    // The target customer is the O_Kunde of the current object, with no picker.
    TransferObjDocToKunde(form.table(), FieldInt(DataModule1().TabObjekt(), u"O_Kunde"_s));
}

void chooseDocFolder(TF_TableForm& form) {
    table::Table& t = form.table();
    // The stored folder is taken from OD_Filename; when it is not an existing directory, the
    // picker starts in ProgramDir.
    QString start = WithoutFinalSeparator(FieldText(t, u"OD_Filename"_s));
    if (!QFileInfo(start).isDir())
        start = ProgramDir;
    const QString folder = ChooseDocFolder(&form, start);
    // An empty result means the picker was cancelled, and the row stays untouched.
    if (folder.isEmpty())
        return;
    EnsureEditOrInsert(t);
    // A folder target keeps the whole folder in OD_Filename and clears OD_Path.
    t[u"OD_Path"_s] = QString();
    t[u"OD_Filename"_s] = folder;
}

void chooseDocFile(TF_TableForm& form) {
    table::Table& t = form.table();
    const QString path = FieldText(t, u"OD_Path"_s);
    const QString name = FieldText(t, u"OD_Filename"_s);
    const QString chosen =
        chooseFile(&form, WithoutFinalSeparator(path), name.isEmpty() ? u"*.*"_s : name,
                   QtFilterString(DocMaskToFilter(FieldText(t, u"OD_Mask"_s))));
    if (chosen.isEmpty())
        return;
    const QFileInfo file(chosen);
    EnsureEditOrInsert(t);
    // The chosen file is split: its directory, passed through WithFinalSeparator, goes to OD_Path
    // and its bare name to OD_Filename.
    t[u"OD_Path"_s] = WithFinalSeparator(file.absolutePath());
    t[u"OD_Filename"_s] = file.fileName();
}

// The label of the last target; "....." once the user goes into the list
// from another control of the window. The focus coming back with the window
// (after the box that named a missing target) leaves the target standing.
void addTargetLabel(TF_TableForm& form) {
    auto* label = new QLabel(kNoTarget, &form);
    label->setObjectName(kTargetLabel);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Placed before the last two widgets of the bottom row, with stretch 1 so it takes the spare
    // width.
    form.bottomRow().insertWidget(form.bottomRow().count() - 2, label, 1);
    QObject::connect(qApp, &QApplication::focusChanged, label,
                     [label, grid = &form.grid()](QWidget* old, QWidget* now) {
                         // A null old widget, which is what focus returning from another window
                         // gives, leaves the label as it is.
                         if (now == grid && old && old->window() == grid->window())
                             label->setText(kNoTarget);
                     });
}

} // namespace

const QList<DocFamilyRow>& DocFamily() {
    // The staff variant has no transfer caption or action, so its form gets no context menu.
    static const QList<DocFamilyRow> rows = {
        {u"TF_KdDoku"_s, u"TabKdDV"_s, u"TabKunden"_s, u"K_Nr"_s, u"Kunde"_s, u"DocKdVerw"_s,
         u"Satz an Objekt übergeben"_s, &transferKdDoc},
        {u"TF_ObjDoku"_s, u"TabObjDV"_s, u"TabObjekt"_s, u"O_Nr"_s, u"Objekt"_s, u"DocObjVerw"_s,
         u"Satz an Kunden übergeben"_s, &transferObjDoc},
        {u"TF_PersDoku"_s, u"TabPersDV"_s, u"TabPersonal"_s, u"P_Nr"_s, u"Mitarbeiter"_s,
         u"DocPersVerw"_s, QString(), nullptr},
    };
    return rows;
}

const DocFamilyRow& DocFamilyMember(const QString& formClass) {
    for (const DocFamilyRow& row : DocFamily())
        if (row.formClass == formClass)
            return row;
    // An unknown form class is an error rather than a fallback to any row.
    throw DbError(u"Unbekanntes Dokumentenformular: "_s + formClass);
}

void ChooseDocGroup(TF_TableForm& form) {
    table::Table& t = form.table();
    PickerCall call;
    // The group picker starts on the row's current OD_GrID.
    call.start = FieldInt(t, u"OD_GrID"_s);
    call.gridHeight = 400;
    call.left = form.x() + 40;
    call.top = form.y() + 80;
    const PickerOutcome outcome = RunPicker(PickerRowNamed(u"SelectDvGroup"_s), call);
    // A cancelled picker leaves the row unchanged.
    if (!outcome.chosen)
        return;
    const int id = outcome.value.toInt();
    DvGroup group;
    // The group's stored data is read by id and then applied to the row.
    GetDvGroup(id, group);
    ApplyDvGroup(t, id, group);
    form.source().notifyRecordChanged();
}

void EditDocTarget(TF_TableForm& form) {
    const int type = FieldInt(form.table(), u"OD_Type"_s);
    // Mail, web and FTP targets are addresses typed into the row, so only a hint is shown; folder
    // and explore types get the folder picker and every other type the file picker.
    if (type == DocMail || type == DocWeb || type == DocFtp)
        ShowInfo(DocAddressHint(type));
    else if (type == DocFolder || type == DocExplore)
        chooseDocFolder(form);
    else
        chooseDocFile(form);
    // Runs after every branch, including a cancelled picker or a hint only.
    form.source().notifyRecordChanged();
}

void OpenDocumentOfRow(TF_TableForm& form) {
    table::Table& t = form.table();
    const QString target = BuildDocTarget(t);
    // The label is updated before the empty check, so an empty target also clears the label.
    if (auto* label = form.findChild<QLabel*>(kTargetLabel))
        label->setText(target);
    if (target.isEmpty())
        return;
    // Explore rows are opened with the explore flag; a result of 32 or less is reported with its
    // error text.
    const int result = OpenDocTarget(target, FieldInt(t, u"OD_Type"_s) == DocExplore);
    if (result <= 32)
        ShowError(DocOpenErrorText(result, target));
}

void CorrectDocFolder(TF_TableForm& form) {
    table::Table& t = form.table();
    QString oldFolder;
    // Rows without a folder are left alone.
    if (!DocRowFolder(t, oldFolder))
        return;
    const int type = FieldInt(t, u"OD_Type"_s);
    const QString newFolder = ChooseDocFolder(&form, WithoutFinalSeparator(oldFolder));
    // Nothing happens on cancel, or when only a final separator differs, as with "C:/a/" against
    // "C:/a".
    if (newFolder.isEmpty() || WithoutFinalSeparator(newFolder) == WithoutFinalSeparator(oldFolder))
        return;
    // Asked before anything is written, so that the rows change together.
    const bool all = AskYesNo(u"Alle Einträge mit gleichem Pfad korrigieren?"_s);
    {
        // Controls stay disabled only inside this block, so the view notice below comes after they
        // are enabled again.
        widgets::ControlsDisabled quiet(form.source());
        // File rows have their paths corrected; folder rows have their folders corrected.
        if (type == DocFile)
            CorrectDocPaths(t, oldFolder, newFolder, all);
        else
            CorrectDocFolders(t, oldFolder, newFolder, all);
    }
    form.source().notifyViewChanged();
}

TableFormDecl DocFormDecl(const DocFamilyRow& row) {
    TableFormDecl d;
    d.formClass = row.formClass;
    d.caption = u"Dokumenten-Verwaltung"_s;
    d.source = TableSource::Shared;
    d.table = row.table;
    d.gridName = u"DBGrid1"_s;
    d.columns = {{u"OD_Gruppe"_s, u"Gruppe"_s, 18},
                 {u"OD_Date"_s, u"Datum"_s, 10},
                 {u"OD_Kurztext"_s, u"Kurztext"_s, 30},
                 {u"OD_Filename"_s, u"Dateiname"_s, 30}};
    // The group column opens the group picker, the short-text column opens the target, and the
    // file-name column edits the target.
    d.columnActions = {{u"OD_Gruppe"_s, &ChooseDocGroup},
                       CalendarColumn(u"OD_Date"_s, 122, 128, true, CalendarCancel::Nothing),
                       {u"OD_Kurztext"_s, &OpenDocumentOfRow},
                       {u"OD_Filename"_s, &EditDocTarget}};
    d.titleSort = TitleSort::ByField;
    d.initialSortField = u"OD_Gruppe"_s;
    d.fields = {
        {.caption = u"Maske"_s, .field = u"OD_Mask"_s, .width = 30},
        {.caption = u"Präfix"_s, .field = u"OD_Prefix"_s, .width = 20},
        {.caption = u"Suffix"_s, .field = u"OD_Suffix"_s, .width = 30},
        {.caption = u"Pfad"_s,
         .field = u"OD_Path"_s,
         .pick =
             [](QWidget& editor) {
                 if (auto* form = qobject_cast<TF_TableForm*>(editor.window()))
                     CorrectDocFolder(*form);
             }},
        {.caption = u"Kommentar"_s, .field = u"OD_Comment"_s, .kind = FieldKind::RichText},
    };
    d.openTables = {u"TabDvGroups"_s};
    // Only variants with a transfer action get the one-entry context menu.
    if (row.transfer)
        d.contextMenu = {{row.transferCaption, row.transfer}};
    d.helpPage = u"fremddokumente.html"_s;
    d.minimumSize = {760, 560};
    d.placement = {kPlacementFile01, row.section, {u"DBGrid1.Columns"_s}};
    d.askSaveOnClose = true;
    // The row is captured by value; the title combines its caption word with the owner number read
    // when the form is set up.
    d.setup = [row](TF_TableForm& form) {
        form.setWindowTitle(
            u"Dokumenten-Verwaltung  [%1 %2]"_s.arg(row.word).arg(ownerNumber(row)));
        addTargetLabel(form);
    };
    return d;
}

void ShowKdDokuForm() {
    OpenTableForm(DocFormDecl(DocFamilyMember(u"TF_KdDoku"_s)));
}

void ShowObjDokuForm() {
    OpenTableForm(DocFormDecl(DocFamilyMember(u"TF_ObjDoku"_s)));
}

void ShowPersDokuForm() {
    OpenTableForm(DocFormDecl(DocFamilyMember(u"TF_PersDoku"_s)));
}

QString ChooseDocFolder(QWidget* parent, const QString& directory) {
    if (dialogs().folder)
        return dialogs().folder(parent, directory);
    return QFileDialog::getExistingDirectory(parent, u"Verzeichnis auswählen"_s, directory);
}

DocFileDialogs SetDocFileDialogs(DocFileDialogs installed) {
    // Returns the hooks that were installed before, so a caller can put them back when done.
    DocFileDialogs previous = std::move(dialogs());
    dialogs() = std::move(installed);
    return previous;
}
