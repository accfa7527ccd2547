/*
 * Builds the list of invoice templates: a table form over the templates with their lines, three
 * linked addresses and the print forms. Its buttons open the template editor, print or preview a
 * template, and rewrite head/foot texts or VAT fields across all templates. TRgvListTables owns
 * the tables and links lines and addresses as details of the current template. RgvListDeclaration
 * turns them into a ListFormDecl whose lambdas keep a pointer to that object, so the tables must
 * outlive the form. ShowRgvListForm checks the view right, creates tables and declaration and
 * opens the form through the module opener, while editing runs ShowRgvEditForm on closed tables
 * and reopens them afterwards.
 */
#include "commercial/gui/billing/tf_rgvlist.h"

#include "commercial/billing/rgvediting.h"
#include "commercial/billing/rgvtables.h"
#include "commercial/documents/kopffusstext.h"
#include "commercial/gui/billing/rgvlistform.h"
#include "commercial/gui/billing/tf_rgvedit.h"
#include "commercial/gui/editors/documentpickers.h"
#include "commercial/gui/editors/tf_rechhead.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/worktables/reportsource.h"
#include "core/datagui/gridservices.h"
#include "core/datagui/moduleopener.h"
#include "core/datagui/tf_selform.h"
#include "core/gui/placement.h"
#include "core/gui/rightsgate.h"
#include "core/messages/messages.h"
#include "core/rights/functionright.h"
#include "core/rights/rights.h"
#include "core/settings/formplacement.h"
#include "core/values/datetimevalue.h"
#include "masterdata/adressdocs.h"
#include "masterdata/dialogs/datepickers.h"
#include "masterdata/gui/hosts/fielddecls.h"
#include "masterdata/gui/hosts/listformdecl.h"
#include "masterdata/gui/hosts/tableformactions.h"
#include "masterdata/gui/hosts/tf_listform.h"
#include "platform/errors.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbnavigator.h"
#include "platform/widgets/dbrichedit.h"
#include "platform/widgets/fieldform.h"
#include "platform/widgets/rowreader.h"
#include "platform/widgets/userprompts.h"
#include "printing/documents/documentprints.h"
#include "printing/gui/printbutton.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using table::Table;
using widgets::DbNavigator;
using widgets::FieldDecl;
using widgets::FieldKind;

namespace {

// Every rights check in this file uses this one function right, so the list, its buttons, the line
// table and the address pages agree on who may view, edit, create and print.
constexpr int kRight = 64;
// Passed both to the print-form chooser for R_PrintFormNo and to the print button, so the forms
// offered and the form printed are of the same type.
constexpr int kInvoiceFormType = 10000;
// Database alias of every table opened here, including the temporary RechMode.DB.
const QString kLumo = u"LumoDB"_s;
// Names of the field pages: richText fields go to kTexts, checkBox fields and most others to
// kMore.
const QString kTexts = u"Zusatztexte"_s;
const QString kMore = u"Sonstiges"_s;
const QString kLinesPage = u"Positionen"_s;
// Button captions double as keys: build looks the preview button up by kPreview.
const QString kEditor = u"&Editor"_s;
const QString kNew = u"Neuanla&ge"_s;
const QString kPrint = u"&Druck"_s;
const QString kPreview = u"&Vorschau"_s;
// Hint on fields that choose through a double-click.
const QString kChoose = u"Auswahl: Doppelclick"_s;

Table& templatesOf(TF_TableForm& form) {
    return form.table();
}

// The lines of the current template: the grid of the "Positionen" tab.
widgets::DataGrid* lineGrid(TF_TableForm& form) {
    // Null until the lines page has been built, and on any form without it.
    return form.findChild<widgets::DataGrid*>(u"GridPos"_s);
}

// Writes an unsaved edit of the current line before the tables are closed for the editor or a
// template is printed; a closed or browsing line table is left alone.
void postPendingLines(TF_TableForm& form) {
    if (widgets::DataGrid* grid = lineGrid(form)) {
        Table& lines = grid->source().table();
        if (lines.isOpen() && lines.isEditing())
            lines.post();
    }
}

// Focus and drawing come back on every way out of a walk.
struct BusyWalk {
    // quiet is built in the initializer list before the wait cursor is set, and destroyed after
    // the destructor body restores the cursor, so both come back in reverse order even when the
    // walk throws.
    explicit BusyWalk(TF_TableForm& form) : quiet(form.source()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyWalk() { QApplication::restoreOverrideCursor(); }
    widgets::ControlsDisabled quiet;
};

// Lets the list repaint during a walk over the templates while keeping clicks and keys out until
// it ends.
void processPending() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Head and foot texts: the chooser at R_KFID; a choice brings its texts.
void chooseKopfFuss(Table& templates) {
    // The chooser starts on the current R_KFID; an empty result means the user cancelled and
    // nothing is written.
    const std::optional<int> chosen = SelectKopfFussText(FieldInt(templates, u"R_KFID"_s));
    if (!chosen)
        return;
    QString kopf, fuss;
    LoadKopfFussText(*chosen, kopf, fuss);
    // Id, head and foot are written in one post, so the template never shows the new id with the
    // old texts; choosing text 5 sets R_KFID = 5 and both of its texts. On an error the edit is
    // cancelled.
    CancelEditOnError(templates, [&] {
        EnsureEditOrInsert(templates);
        templates[u"R_KFID"_s] = *chosen;
        templates[u"R_KopfText"_s] = kopf;
        templates[u"R_FussText"_s] = fuss;
        templates.post();
    });
}

// The general texts open the chooser on a double-click, not the text editor
// on a click.
class GeneralTextPick : public QObject {
public:
    // Parented to the viewport, so the filter goes when the editor goes; the form outlives it
    // because the viewport lies inside the form.
    GeneralTextPick(TF_TableForm& form, QWidget& viewport) : QObject(&viewport), m_form(form) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Swallowing the release keeps a single click from reaching the text editor, while the
        // press still passes.
        if (event->type() == QEvent::MouseButtonRelease)
            return true;
        if (event->type() != QEvent::MouseButtonDblClick)
            return false;
        // The record is announced as changed after the guarded pick whatever it ended in, so the
        // editors reread the fields the chooser may have written.
        widgets::guarded(&m_form, [this] {
            // Refused before the chooser asks, not when its choice is written.
            RequireRowEdit(m_form);
            chooseKopfFuss(templatesOf(m_form));
        });
        m_form.source().notifyRecordChanged();
        return true;
    }

private:
    TF_TableForm& m_form;
};

// richText and checkBox put their fields on fixed pages; hinted, picked and readOnly take a
// declaration by value and return the changed copy, so they nest in any order.
FieldDecl richText(const QString& caption, const QString& field) {
    FieldDecl f = EditField(caption, field, kTexts);
    f.kind = FieldKind::RichText;
    return f;
}

FieldDecl checkBox(const QString& caption, const QString& field, bool sameLine) {
    FieldDecl f = EditField(caption, field, kMore);
    f.kind = FieldKind::CheckBox;
    f.sameLine = sameLine;
    return f;
}

FieldDecl hinted(FieldDecl f, const QString& hint) {
    f.hint = hint;
    return f;
}

FieldDecl picked(FieldDecl f, std::function<void(QWidget&)> pick) {
    f.pick = std::move(pick);
    return f;
}

FieldDecl readOnly(FieldDecl f) {
    f.readOnly = true;
    return f;
}

// Field editors find their list through their top-level window; an editor in another window gets
// null, and every pick below then does nothing.
TF_ListForm* listOf(QWidget& editor) {
    return qobject_cast<TF_ListForm*>(editor.window());
}

void notBefore(QWidget& editor) {
    TF_ListForm* form = listOf(editor);
    if (!form)
        return;
    Table& templates = form->table();
    const table::Field& field = templates.field(u"R_DatumDruck"_s);
    // A null R_DatumDruck starts the picker at EmptyDate.
    TDateTime date = field.isNull() ? EmptyDate : DateTimeOfDate(field.asDate());
    // A cancelled picker leaves the field unchanged; otherwise the chosen date goes through
    // SetRgvNotBefore, not straight into the field.
    if (!PickDateBelow(editor, date))
        return;
    SetRgvNotBefore(templates, DateOfDateTime(date));
    form->source().notifyRecordChanged();
}

void zahlbed(QWidget& editor) {
    if (TF_ListForm* form = listOf(editor)) {
        // The chooser opens at the editor's screen position and is handed the templates table to
        // write the head fields into.
        PickZahlbedIntoHead(form->table(), GetEditScreenX(&editor), GetEditScreenY(&editor));
        form->source().notifyRecordChanged();
    }
}

void printForm(QWidget& editor) {
    if (TF_ListForm* form = listOf(editor)) {
        // The chooser is handed the R_PrintFormNo field itself; the refresh afterwards lets the
        // shown number and the form name beside it follow.
        ChoosePrintFormForField(&editor, &form->table().field(u"R_PrintFormNo"_s), kInvoiceFormType,
                                true);
        form->source().notifyRecordChanged();
    }
}

void betreuer(QWidget& editor) {
    if (TF_ListForm* form = listOf(editor)) {
        PickBetreuerIntoField(&editor, form->table().field(u"R_Betreuer"_s));
        form->source().notifyRecordChanged();
    }
}

QList<FieldDecl> pageFields(TRgvListTables& tables) {
    // A display-only field beside the form number, showing that form's Q_Comment; picking on it
    // runs the same chooser as the number.
    FieldDecl formName = EditField({}, u"PrintFormName"_s, kMore);
    formName.kind = FieldKind::Display;
    formName.sameLine = true;
    formName.pick = printForm;
    // Raw pointer: userForms belongs to the TRgvListTables that the declaration is built from.
    Table* userForms = tables.userForms.get();
    formName.display = [userForms](Table& templates) {
        const int id = FieldInt(templates, u"R_PrintFormNo"_s);
        // Empty text when the print forms are closed or none has QF_ID equal to R_PrintFormNo; the
        // filter set in the constructor keeps protected forms out, so a protected form shows no
        // name. Locating moves the print-form table's cursor.
        if (!userForms->isOpen() || !userForms->locate({u"QF_ID"_s}, {id}))
            return QString();
        return FieldText(*userForms, u"Q_Comment"_s);
    };
    // Both general texts pick through the head/foot chooser, and either pick rewrites both texts
    // and R_KFID; the individual texts below are plain rich-text fields.
    return {
        picked(hinted(richText(u"Vorspanntext allgemein (Auswahl: Doppelclick/AltW)"_s,
                               u"R_KopfText"_s),
                      kChoose),
               [](QWidget& editor) {
                   if (TF_ListForm* form = listOf(editor)) {
                       chooseKopfFuss(form->table());
                       form->source().notifyRecordChanged();
                   }
               }),
        picked(richText(u"Nachspanntext allgemein"_s, u"R_FussText"_s),
               [](QWidget& editor) {
                   if (TF_ListForm* form = listOf(editor)) {
                       chooseKopfFuss(form->table());
                       form->source().notifyRecordChanged();
                   }
               }),
        richText(u"Vorspanntext individuell"_s, u"R_VorspannText"_s),
        richText(u"Nachspanntext individuell"_s, u"R_NachspannText"_s),

        hinted(EditField(u"Laufende Nr."_s, u"R_Nr"_s, kMore, 14),
               u"Eindeutige Bezeichnung der Vorlage"_s),
        BesideField(u"Beschreibung"_s, u"R_Beschreibung"_s, kMore),
        picked(hinted(EditField(u"Rechnung nicht vor"_s, u"R_DatumDruck"_s, kMore, 10),
                      u"nächste Rechnung nicht vor dem angegebenen\rDatum stellen.(Doppelclick "
                      u"für Kalender)"_s),
               notBefore),
        ListField(u"Zahlungsintervall"_s, u"R_Intervall"_s, kMore, 0, u"I_DefNo"_s, u"I_Comment"_s),
        readOnly(hinted(EditField(u"Letzte Rg"_s, u"R_DatumErstell"_s, kMore, 10),
                        u"letzte Rechnung wurde gestellt am (Doppelclick für Kalender)"_s)),
        hinted(BesideField(u"Nächste Rg"_s, u"R_PlanDatum"_s, kMore, 10),
               u"nächste Rechnung nicht voraussichtlich fällig zum angegebenen Datum"_s),
        picked(readOnly(EditField(u"Zahlungsbed."_s, u"R_ZahlBed"_s, kMore)), zahlbed),
        hinted(EditField(u"Kop&ien"_s, u"R_Drucke"_s, kMore, 3),
               u"Anzahl der Rechnungsausdrucke\r\n(Original + Kopien)"_s),
        hinted(BesideField(u"Erlöskonto"_s, u"R_FibuKonto2"_s, kMore, 7),
               u"Erlös-(Gegen-)Konto für Fibu-Export"_s),
        hinted(BesideField(u"Buchtext"_s, u"R_Buchtext"_s, kMore),
               u"Buchungstext für Fibu-Export"_s),
        picked(hinted(EditField(u"Sachbearb."_s, u"R_Betreuer"_s, kMore, 16),
                      u"zuständiger Sachbearbeiter"_s),
               betreuer),
        picked(BesideField(u"Formular"_s, u"R_PrintFormNo"_s, kMore, 6), printForm),
        formName,
        checkBox(u"LS einbeziehen"_s, u"R_AutoLS"_s, false),
        hinted(checkBox(u"Ausgesetzt"_s, u"R_Ausgesetzt"_s, true),
               u"Rechnungsstellung zeitweilig aussetzen"_s),
        checkBox(u"Leerrechnung erlaubt"_s, u"R_LeerRechnungErlaubt"_s, true),
        [] {
            // Memo is a rich-text field on the kMore page, built in place since richText would put
            // it on kTexts.
            FieldDecl memo = EditField(u"Memo"_s, u"R_Memo"_s, kMore);
            memo.kind = FieldKind::RichText;
            return memo;
        }(),
    };
}

// "Positionen": the current template's lines, read-only, with the line text.
QWidget* buildLinesPage(TF_ListForm& form, TRgvListTables& tables) {
    // The page belongs to the form; the data source is parented to the page so it goes with the
    // grid and text that use it.
    auto* page = new QWidget(&form);
    auto* source = new widgets::DataSource(*tables.lines);
    source->setParent(page);
    // Keys and the navigator reach the lines too: a user without the right
    // hears so, not that the table is read-only.
    RightsGate::of(form).dataSource(*source, kRight);
    auto* grid = new widgets::DataGrid(*source, page);
    grid->setObjectName(u"GridPos"_s);
    // Berechnung must stay at index 1: the mode names below are added to that column by position.
    QList<widgets::GridColumn> columns = {
        {u"S_PosNr"_s, u"Pos"_s, 6},         {u"S_Rechmode"_s, u"Berechnung"_s, 12},
        {u"S_SrcNr"_s, u"Art./Lst-Nr"_s, 8}, {u"S_Menge"_s, u"Mge"_s, 6},
        {u"S_MengBez"_s, u"Einheit"_s, 6},   {u"S_Kurztext"_s, u"Kurztext"_s, 24},
        {u"S_EPreis"_s, u"E.-Preis"_s, 9},   {u"S_Mwst"_s, u"Mwst %"_s, 5},
        {u"S_Netto"_s, u"Netto"_s, 9},
    };
    // Each mode's B_Nr is the stored value and its B_Lang the text shown for S_Rechmode; the
    // isEmpty check ends the loop at once on an empty mode table.
    auto modes = OpenTempTable(kLumo, u"RechMode.DB"_s);
    for (modes->first(); !modes->eof() && !modes->isEmpty(); modes->next()) {
        columns[1].values.append(FieldInt(*modes, u"B_Nr"_s));
        columns[1].items.append(FieldText(*modes, u"B_Lang"_s));
    }
    // All columns are read-only: the page shows lines, and the text beside the grid shows S_Text
    // of the same row.
    for (widgets::GridColumn& c : columns)
        c.readOnly = true;
    grid->setColumns(columns);
    const QHash<int, QColor> colours = DocumentKindColours();
    // Rows are coloured by S_Posart through DocumentKindColours, copied into the lambda once at
    // build time; a kind without a colour gets no brush.
    grid->gridModel().setRowBrush([source, colours](int row) -> QBrush {
        const auto colour = colours.constFind(source->rows().value(row, u"S_Posart"_s).toInt());
        return colour == colours.cend() ? QBrush(Qt::NoBrush) : QBrush(*colour);
    });
    auto* text = new widgets::DbRichEdit(*source, u"S_Text"_s, page);
    text->setObjectName(u"LineText"_s);
    // Grid and text share the width 3 to 2, without margins.
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid, 3);
    layout->addWidget(text, 2);
    // The navigator works on the lines while their grid has the focus.
    struct Focus : QObject {
        Focus(TF_ListForm& f, widgets::DataSource& s, QObject* parent)
            : QObject(parent), form(f), lines(s) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::FocusIn) {
                // While the grid has focus the navigator acts on the lines and hides Delete; on
                // leaving it goes back to the templates and shows Delete only with the delete
                // right. Returning false lets the grid handle focus as usual.
                form.bindActions(&lines);
                form.navigator().setButtonVisible(DbNavigator::Delete, false);
            } else if (event->type() == QEvent::FocusOut) {
                form.bindActions(nullptr);
                form.navigator().setButtonVisible(DbNavigator::Delete, HasDeleteRight(kRight));
            }
            return false;
        }
        TF_ListForm& form;
        widgets::DataSource& lines;
    };
    // The filter is parented to the grid, so it goes with it.
    grid->installEventFilter(new Focus(form, *source, grid));
    return page;
}

// "Zusatzadr. N": the address the template refers to by R_AnrID(N-1).
QWidget* buildAddressPage(TF_ListForm& form, TRgvListTables& tables, int index) {
    auto* page = new QWidget(&form);
    // index runs 0 to 2; page "Zusatzadr. 1" is built with index 0 and so reads R_AnrID0.
    Table& address = *tables.addresses[std::size_t(index)];
    // This address table follows the template through R_AnrID(index) = A_ID, so the read-only
    // fields below move with the current template.
    auto* source = new widgets::DataSource(address);
    source->setParent(page);
    const QString link = u"R_AnrID%1"_s.arg(index);
    auto shown = [](const QString& caption, const QString& field, bool beside = false,
                    int width = 0) {
        FieldDecl f =
            beside ? BesideField(caption, field, {}, width) : EditField(caption, field, {}, width);
        f.readOnly = true;
        return f;
    };
    auto* fields = new widgets::FieldForm(
        *source,
        {shown(u"Suchbegriff"_s, u"A_Match"_s, false, 20), shown(u"Name 1"_s, u"A_Name1"_s, true),
         shown(u"Name 2"_s, u"A_Name2"_s), shown(u"Name 3"_s, u"A_Name3"_s, true),
         shown(u"Straße"_s, u"A_Strasse"_s), shown(u"Plz/Ort"_s, u"A_Plz"_s, true, 6),
         shown({}, u"A_Ort"_s, true), shown(u"Ansprechpartner"_s, u"A_Sachbearbeiter"_s),
         shown(u"Telefon"_s, u"A_Telefon"_s, true), shown(u"Handy"_s, u"A_Handy"_s),
         shown(u"Fax"_s, u"A_Fax"_s, true), shown(u"E-Mail"_s, u"A_Email"_s),
         shown(u"Internet"_s, u"A_Website"_s, true)},
        page);
    // Number and purpose belong to the template, not the address: this form is bound to the
    // templates' source. The number shows as the text from GetAdressNrText instead of the raw id.
    FieldDecl number = EditField(u"Adress-Nr."_s, link, {}, 8);
    number.kind = FieldKind::Display;
    number.display = [link](Table& templates) {
        QString text;
        GetAdressNrText(templates.findField(link), text);
        return text;
    };
    number.hint = kChoose;
    number.pick = [link](QWidget& editor) {
        TF_ListForm* list = listOf(editor);
        // Without the edit right the pick does nothing, with no message.
        if (!list || !HasEditRight(kRight))
            return;
        // Static: the sort chosen in the address picker is kept for all three pages and for later
        // picks while the program runs.
        static QString sortField;
        PickAdressIntoField(list->table().field(link), true, sortField);
        list->source().notifyRecordChanged();
    };
    // Deleting the entry sets the link to 0 and posts; the address record itself is not touched.
    // Abbrechen has no action.
    number.menu = {{u"Adresseintrag löschen"_s,
                    {},
                    [link](QWidget& editor) {
                        TF_ListForm* list = listOf(editor);
                        if (!list)
                            return;
                        Table& templates = list->table();
                        CancelEditOnError(templates, [&] {
                            EnsureEditOrInsert(templates);
                            templates.field(link).setValue(0);
                            templates.post();
                        });
                        list->source().notifyRecordChanged();
                    }},
                   {u"Abbrechen"_s, {}, {}}};
    FieldDecl purpose = EditField(u"Zweck"_s, u"R_AdrZweck%1"_s.arg(index));
    auto* own = new widgets::FieldForm(form.source(), {number, purpose}, page);
    // applyListRights finds these forms by the AdrRef prefix.
    own->setObjectName(u"AdrRef%1"_s.arg(index));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(own);
    layout->addWidget(fields);
    layout->addStretch(1);
    return page;
}

void applyListRights(TF_ListForm& form, TRgvListTables& tables) {
    // Rights the declaration's buttons do not cover: the line table is made read-only without the
    // edit right when the data module exists, the interval list is disabled, and the address menus
    // are switched off.
    const bool edit = HasEditRight(kRight);
    if (HasDataModule1())
        DataModule1().SetTableReadOnly(*tables.lines, !edit);
    if (QWidget* interval = form.fields() ? form.fields()->editor(u"R_Intervall"_s) : nullptr)
        interval->setEnabled(edit);
    for (widgets::FieldForm* own : form.findChildren<widgets::FieldForm*>())
        if (own->objectName().startsWith(u"AdrRef"_s))
            own->setMenusEnabled(edit);
}

} // namespace

TRgvListTables::TRgvListTables() {
    // All tables share the kLumo database; nothing is opened here.
    auto db = table::aliases::database(kLumo);
    templates = std::make_unique<Table>(db, u"Rgvkopf.db"_s);
    lines = std::make_unique<Table>(db, u"RgvSatz.DB"_s);
    // Lines are indexed by S_IRef and follow the current template through R_ID = S_Ref.
    lines->setIndexName(u"S_IRef"_s);
    lines->setMaster(templates.get(), {u"R_ID"_s}, {u"S_Ref"_s});
    // The shared rules for templates and lines are bound once, with headInsert off and
    // intervalPlanDate on.
    BindRgvTableRules(DataModule1(), *templates, *lines,
                      {.headInsert = false, .intervalPlanDate = true});
    // Three separate read-only views of Adress.DB, each on its own link field: addresses[i] shows
    // A_ID = R_AnrIDi for i = 0, 1, 2.
    for (int i = 0; i < 3; ++i) {
        addresses[std::size_t(i)] = std::make_unique<Table>(db, u"Adress.DB"_s);
        addresses[std::size_t(i)]->setReadOnly(true);
        addresses[std::size_t(i)]->setMaster(templates.get(), {u"R_AnrID%1"_s.arg(i)}, {u"A_ID"_s});
    }
    userForms = std::make_unique<Table>(db, u"QrFrmDef.DB"_s);
    userForms->setIndexName(u"Q_I_Formtype"_s);
    // Only forms with Q_Protect false are offered for the name lookup.
    userForms->setFilter(u"Q_Protect='false'"_s);
    userForms->setFiltered(true);
    userForms->setReadOnly(true);
}

TRgvListTables::~TRgvListTables() = default;

// Pending line and template edits are posted, the tables close, the editor runs, the tables reopen
// and the list moves to the template the editor ended on.
void EditRgvTemplate(TF_ListForm& form, TRgvListTables& tables, bool isNew) {
    Table& templates = *tables.templates;
    postPendingLines(form);
    if (templates.isEditing())
        templates.post();
    // Editing needs a current template; a new one needs none, and id 0 tells the editor to create
    // it.
    if (!isNew && (!templates.isOpen() || templates.isEmpty()))
        return;
    // Editing template 17 and leaving the editor on template 23 gives current = 23, and the list
    // then locates 23.
    const int id = isNew ? 0 : FieldInt(templates, u"R_ID"_s);
    int current = id;
    std::exception_ptr error;
    {
        // Reverse order closes the details (addresses, then lines) before their master; reopening
        // in forward order opens the master first.
        const QList<Table*> all{tables.templates.get(), tables.lines.get(),
                                tables.addresses[0].get(), tables.addresses[1].get(),
                                tables.addresses[2].get()};
        // The editor works on tables of its own: these show its work afterwards.
        for (auto it = all.crbegin(); it != all.crend(); ++it)
            if ((*it)->isOpen())
                (*it)->close();
        // A failure in the editor is held until the tables are open again, so the list is not left
        // on closed tables; it is rethrown at the end.
        try {
            ShowRgvEditForm(id, &current);
        } catch (...) {
            error = std::current_exception();
        }
        for (Table* t : all)
            if (!t->isOpen())
                t->open();
    }
    // 0 means the editor ended on no template; the list then stays where reopening left it.
    if (current != 0)
        templates.locate({u"R_ID"_s}, {current});
    // The whole view is refreshed, since the editor may have changed any template.
    form.source().notifyViewChanged();
    if (error)
        std::rethrow_exception(error);
}

void PrintRgvTemplate(TF_ListForm& form, bool preview) {
    Table& templates = form.table();
    // Nothing to print without a current template.
    if (!templates.isOpen() || templates.isEmpty())
        return;
    postPendingLines(form);
    // The id is taken before the print runs, so the callback prints the template current when the
    // button was pressed.
    const int id = FieldInt(templates, u"R_ID"_s);
    PrintFormChoosers choosers = WindowPrintFormChoosers(&form);
    // A form not of the invoice type is not replaced: the choice is only for this print.
    choosers.chooseForField = choosers.choose;
    // The template's R_PrintFormNo is passed as the starting form of the invoice type; the
    // callback prints with whatever layout the button settles on.
    RunPrintButton({PrintVariant::D, kInvoiceFormType, FieldInt(templates, u"R_PrintFormNo"_s)},
                   choosers,
                   [&](const QString& layout) { PrintInvoice(id, false, preview, layout, &form); });
}

void UpdateRgvVat(TF_ListForm& form) {
    // Runs only on a yes; the walk covers the templates table with today's date.
    if (!AskYesNo(u"Mwst-Felder bei allen Rechnungsvorlagen aktualisieren?"_s))
        return;
    {
        // The busy scope ends before the refresh and the message, so the view redraws with
        // controls and cursor back.
        BusyWalk busy(form);
        UpdateAllRgvVat(form.table(), QDate::currentDate(), processPending);
    }
    form.source().notifyViewChanged();
    ShowInfo(u"Aktualisierung beendet."_s);
}

void ReloadRgvTexts(TF_ListForm& form) {
    // Same pattern as UpdateRgvVat, without a closing message.
    if (!AskYesNo(u"Möchten Sie jetzt die Kopf/Fusstexte aktualisieren?"_s))
        return;
    {
        BusyWalk busy(form);
        ReloadAllRgvKopfFuss(form.table(), processPending);
    }
    form.source().notifyViewChanged();
}

ListFormDecl RgvListDeclaration(TRgvListTables& tables) {
    ListFormDecl l;
    TableFormDecl& d = l.form;
    d.formClass = u"TF_RgvList"_s;
    d.caption = u"Rechnungsvorlagen"_s;
    d.table = u"Rgvkopf.db"_s;
    d.gridName = u"GridRgv"_s;
    d.columns = {
        {u"R_Nr"_s, u"Lfd. Nr."_s, 12, true},
        {u"R_ObjektNr"_s, u"O-Nr."_s, 6, true},
        {u"R_OMatch"_s, u"Objekt-Bezeichnung"_s, 20, true},
        {u"R_Intervall"_s, u"IV"_s, 3, true},
        {u"R_IVname"_s, u"Intervall"_s, 16, true},
        {u"R_DatumErstell"_s, u"Letzte Rg."_s, 10, true},
        {u"R_PlanDatum"_s, u"Nächste Rg."_s, 10, true},
        {u"R_KundenNr"_s, u"Kdnr."_s, 6, true},
        {u"R_KMatch"_s, u"Kundenname"_s, 18, true},
        {u"R_Brutto"_s, u"Brutto"_s, 10, true},
        {u"R_Selected"_s, u"Wahl"_s, 4, true},
    };
    // A double-click anywhere on a template previews it, as "&Vorschau"
    // does: with the print right.
    for (const widgets::GridColumn& c : d.columns)
        d.columnActions.append({c.field, [](TF_TableForm& form) {
                                    if (auto* list = qobject_cast<TF_ListForm*>(&form))
                                        RightsGate::checked(PrintRightOf(kRight), [list] {
                                            PrintRgvTemplate(*list, true);
                                        });
                                }});
    d.titleSort = TitleSort::ByColumn;
    // There is no Insert button; Neuanlage creates templates through the editor.
    d.navigatorButtons = {DbNavigator::First,  DbNavigator::Prior,  DbNavigator::Next,
                          DbNavigator::Last,   DbNavigator::Delete, DbNavigator::Post,
                          DbNavigator::Cancel, DbNavigator::Refresh};
    d.fields = pageFields(tables);
    // The interval number is looked up in TabDefYearH, which ShowRgvListForm hands to the module
    // opener.
    d.lookups = {{u"R_Intervall"_s, u"TabDefYearH"_s}};
    // Every action keeps this raw pointer, so the tables must outlive any form built from this
    // declaration.
    TRgvListTables* t = &tables;
    // onList turns a function on a list form into a form action that does nothing on other form
    // kinds.
    auto onList = [](void (*run)(TF_ListForm&)) {
        return [run](TF_TableForm& form) {
            if (auto* list = qobject_cast<TF_ListForm*>(&form))
                run(*list);
        };
    };
    d.buttons = {
        {kEditor,
         [t](TF_TableForm& form) {
             if (auto* list = qobject_cast<TF_ListForm*>(&form))
                 EditRgvTemplate(*list, *t, false);
         },
         EditRightOf(kRight)},
        {kNew,
         [t](TF_TableForm& form) {
             if (auto* list = qobject_cast<TF_ListForm*>(&form))
                 EditRgvTemplate(*list, *t, true);
         },
         CreateRightOf(kRight)},
        {kPrint,
         [](TF_TableForm& form) {
             if (auto* list = qobject_cast<TF_ListForm*>(&form))
                 PrintRgvTemplate(*list, false);
         },
         PrintRightOf(kRight)},
        {kPreview,
         [](TF_TableForm& form) {
             if (auto* list = qobject_cast<TF_ListForm*>(&form))
                 PrintRgvTemplate(*list, true);
         },
         PrintRightOf(kRight)},
        // Both rewrite every template.
        {u"&Aktual. K/F"_s, onList(ReloadRgvTexts), EditRightOf(kRight)},
        {u"Aktu. Mwst"_s, onList(UpdateRgvVat), EditRightOf(kRight)},
    };
    d.helpPage = u"dauerrechnungen.html"_s;
    d.minimumSize = {900, 560};
    d.placement = {
        kPlacementFile01,
        u"Rgv"_s,
        {u"GridRgv.Columns"_s, u"GridPos.Columns"_s, u"lbSort.Caption"_s, u"Pages.currentIndex"_s},
        StorePosition};
    l.right = kRight;
    l.remember = [] {};
    l.customPages = {
        {kLinesPage, kTexts, [t](TF_ListForm& form) { return buildLinesPage(form, *t); }},
    };
    // i is captured by value, so pages 1 to 3 get indices 0 to 2.
    for (int i = 0; i < 3; ++i)
        l.customPages.append({u"Zusatzadr. %1"_s.arg(i + 1), {}, [t, i](TF_ListForm& form) {
                                  return buildAddressPage(form, *t, i);
                              }});
    l.build = [](TF_ListForm& form) {
        // Naming the tab widget lets the placement keep Pages.currentIndex; the form starts on the
        // first page.
        if (QTabWidget* pages = form.fields() ? form.fields()->pages() : nullptr) {
            pages->setObjectName(u"Pages"_s);
            pages->setCurrentIndex(0);
        }
        // Both general texts get the double-click chooser on their viewports, where the mouse
        // events arrive.
        for (const QString& field : {u"R_KopfText"_s, u"R_FussText"_s})
            if (auto* text = form.fields()->editorAs<widgets::DbRichEdit>(field))
                text->viewport()->installEventFilter(new GeneralTextPick(form, *text->viewport()));
        form.grid().setToolTip(u"Vorschau : Doppelclick"_s);
        for (const QString& caption : {kPrint, kPreview})
            if (QPushButton* b = form.button(caption); b && caption == kPreview)
                MarkPreviewButton(b);
    };
    // Rights on the line table, interval list and address menus are applied through
    // applyListRights.
    l.applyRights = [t](TF_ListForm& form) { applyListRights(form, *t); };
    return l;
}

void ShowRgvListForm() {
    // Every way in asks the templates' own right first: the main menu, and the
    // "RGV" button every document list shows to whoever may see that list.
    if (!CheckFunctionRight({kRight, rbView}))
        return;
    // The print source stays set to the templates for as long as this function runs.
    RgPrintSourceScope source(RgSourceTemplates);
    TDataModule1& dm = DataModule1();
    // tables and decl live on this stack frame, and the form built by module.build refers to both.
    TRgvListTables tables;
    const ListFormDecl decl = RgvListDeclaration(tables);
    ModuleForm module;
    module.build = [&]() -> std::unique_ptr<QDialog> {
        return std::make_unique<TF_ListForm>(decl, *tables.templates, MainForm());
    };
    // The module opener gets every table the form uses, including TabDefYearH for the interval
    // lookup.
    OpenModuleOn(dm,
                 {&dm.TabDefYearH(), tables.templates.get(), tables.lines.get(),
                  tables.addresses[0].get(), tables.addresses[1].get(), tables.addresses[2].get(),
                  tables.userForms.get()},
                 module);
}
