/*
 * Declares the address book's list form as a ListFormDecl: grid columns, edit fields on several
 * pages, buttons, context menu, prints, filters, marking and rights. Most helpers work on the
 * shared address table from DataModule1 or on the form handed to an action. The module keeps one
 * piece of state, the ModuleDispatcher set through SetAdressFormDispatcher; it opens other master
 * forms when a record is created from an address. The build hook opens the form's tables, adds the
 * phone and expression filters and the record count, wires marking and disables buttons whose
 * services are missing. OpenAdressTables and ShowAdressRecordPosition reach the open form by its
 * class name.
 */
#include "masterdata/gui/addresses/adressform.h"

#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/lookups/lookups.h"
#include "core/data/numbers/counters.h"
#include "core/files/programdirs.h"
#include "core/gui/placement.h"
#include "core/gui/rightsgate.h"
#include "core/messages/countedtext.h"
#include "core/messages/messages.h"
#include "core/moduleentries.h"
#include "core/rights/rights.h"
#include "core/settings/formplacement.h"
#include "datasafety/datasafety.h"
#include "masterdata/adresscopy.h"
#include "masterdata/adressdocs.h"
#include "masterdata/adressfilter.h"
#include "masterdata/adressselection.h"
#include "masterdata/dialogs/pickers.h"
#include "masterdata/gui/addresses/adressfunction.h"
#include "masterdata/gui/addresses/adresslinkpickers.h"
#include "masterdata/gui/addresses/adresspages.h"
#include "masterdata/gui/addresses/serienbriefdialogs.h"
#include "masterdata/gui/addresses/tf_mailing.h"
#include "masterdata/gui/hosts/detailgridpage.h"
#include "masterdata/gui/hosts/fielddecls.h"
#include "masterdata/gui/hosts/listformdecl.h"
#include "masterdata/gui/hosts/listforms.h"
#include "masterdata/gui/hosts/tableformactions.h"
#include "masterdata/gui/hosts/tf_listform.h"
#include "masterdata/serienbrief.h"
#include "platform/errors.h"
#include "platform/table/table.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/fieldform.h"
#include "platform/widgets/rowreader.h"
#include "platform/widgets/userprompts.h"
#include "printing/lists/listbutton.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTime>
#include <memory>

using namespace Qt::StringLiterals;
using widgets::FieldDecl;
using widgets::FieldKind;

namespace {

// The marks serve the serial letter (a print), the mailing and the saved
// selection; whoever may change the addresses may mark them as well.
constexpr FunctionRight kMarking{kAdressFunction, quint8(rbPrint | rbExport | rbEdit)};
// The field that stores the marks. The grid column "Wahl", the toggle and the rights gate all use
// it.
const QString kMarkField = u"A_Selected"_s;

const QString kGrund = u"&Grunddaten"_s;
const QString kNotizen = u"Beschr./Notizen"_s;
const QString kZusatz = u"Zusatzdaten"_s;
const QString& kProtokoll = AdressProtocolPage;
const QString kSuch = u"S&uchbegriffe"_s;
const QString kSelFilter = u"Auswahldateien(*.sel)"_s;
// The link fields that take the focus tint; kLinkFields lists all five.
const QStringList kLinkFields = {u"A_KundenNr"_s, u"A_ObjektNr"_s, u"A_LieferantNr"_s,
                                 u"A_PersonalNr"_s, u"A_NotdienstNr"_s};

// A function-local static that stays null until SetAdressFormDispatcher is called.
// newRecordFromAdress checks it before use.
ModuleDispatcher*& dispatcher() {
    static ModuleDispatcher* d = nullptr;
    return d;
}

table::Table& adress() {
    return DataModule1().TabAdress();
}

// The expression combo, for "Feldnamen übernehmen".
QComboBox* expressionCombo(QWidget& editor) {
    QWidget* w = editor.window();
    // Looked up by object name in the editor's window. buildFilters gives the expression combo
    // this name, so renaming one breaks the other.
    return w ? w->findChild<QComboBox*>(u"cbAuswahl"_s) : nullptr;
}

void takeFieldName(QWidget& editor, const QString& field) {
    // Appends the name to the end of the expression, e.g. "A_Name1='X' and " becomes "A_Name1='X'
    // and A_Ort". Nothing happens when the window has no such combo.
    if (QComboBox* combo = expressionCombo(editor))
        combo->setEditText(combo->currentText() + field);
}

// A plain field with its field name as hint and a menu entry that copies that name into the
// expression filter.
FieldDecl edit(const QString& caption, const QString& field, const QString& page, int width = 0) {
    FieldDecl f{.caption = caption, .field = field, .page = page, .width = width};
    f.hint = field;
    f.menu = {{u"Feldnamen übernehmen"_s, {}, [field](QWidget& e) { takeFieldName(e, field); }},
              {u"Abbrechen"_s, {}, nullptr}};
    return f;
}

FieldDecl beside(const QString& caption, const QString& field, const QString& page, int width = 0) {
    FieldDecl f = edit(caption, field, page, width);
    f.sameLine = true;
    return f;
}

// The pickers and the link menu write into the address: who may not change
// it learns so before a picker opens, and no change waits for a post that
// would be refused later.
void requireAdressEdit(QWidget& editor) {
    // The check runs only when the editor's window is a TF_TableForm; anywhere else nothing is
    // checked.
    if (auto* form = qobject_cast<TF_TableForm*>(editor.window()))
        RequireRowEdit(*form);
}

// A link field is read-only at width 8 on Grunddaten. It changes only through its picker or the
// "Verbindung löschen" entry, and both check the edit right first.
FieldDecl link(const QString& caption, const QString& field, bool sameLine = false) {
    FieldDecl f{.caption = caption, .field = field, .page = kGrund, .width = 8};
    f.sameLine = sameLine;
    f.readOnly = true;
    f.pick = [field](QWidget& editor) {
        requireAdressEdit(editor);
        PickAdressLink(adress(), field);
    };
    f.menu = {{u"Verbindung löschen"_s,
               {},
               [field](QWidget& editor) {
                   requireAdressEdit(editor);
                   ClearAdressLink(adress(), field);
               }},
              {u"Abbruch"_s, {}, nullptr}};
    return f;
}

// TF_Adress.PickPlzOrt: from the fields and the list's columns, placed by
// the postal-code field.
void pickPlzOrt(const QString& sortColumn, const QWidget* within) {
    // The current postal code and town are passed as "plz|ort", and the result comes back in the
    // same form. The picker is placed 280 and 550 pixels left of and above the form's postal-code
    // editor.
    table::Table& t = adress();
    const auto* form = within ? qobject_cast<const TF_TableForm*>(within->window()) : nullptr;
    const QWidget* plz = form && form->fields() ? form->fields()->editor(u"A_Plz"_s) : nullptr;
    // E.g. an editor at screen point (600, 900) gives (320, 350). Without the editor, the fallback
    // minus itself gives (0, 0).
    const QPoint at = (plz ? plz->mapToGlobal(QPoint(0, 0)) : QPoint(280, 550)) - QPoint(280, 550);
    const QString chosen = SelectPlzOrt(t.field(u"A_Plz"_s).asStringOr(QString()) + u'|' +
                                            t.field(u"A_Ort"_s).asStringOr(QString()),
                                        sortColumn, 400, at.x(), at.y());
    // An empty result, the cancelled picker, changes nothing.
    if (chosen.isEmpty())
        return;
    // Edit state is entered only after a choice, so cancelling leaves the row untouched.
    EnsureEditOrInsert(t);
    const qsizetype bar = chosen.indexOf(u'|');
    // "53111|Bonn" gives postal code "53111" and town "Bonn". A result without a bar is taken as
    // the postal code alone, and the town is cleared.
    t.field(u"A_Plz"_s) = bar < 0 ? chosen : chosen.left(bar);
    t.field(u"A_Ort"_s) = bar < 0 ? QString() : chosen.mid(bar + 1);
}

QList<FieldDecl> adressFields() {
    FieldDecl plz = edit(u"P&lz/Ort"_s, u"A_Plz"_s, kGrund, 8);
    plz.pick = [](QWidget& e) {
        requireAdressEdit(e);
        pickPlzOrt(u"PLZ"_s, &e);
    };
    // Without a caption, it stands beside the postal code on the same line.
    FieldDecl ort = beside({}, u"A_Ort"_s, kGrund);
    ort.pick = [](QWidget& e) {
        requireAdressEdit(e);
        pickPlzOrt(u"ORT"_s, &e);
    };
    QList<FieldDecl> f = {
        edit(u"Such&begriff"_s, u"A_Match"_s, kGrund, 30),
        edit(u"Name &1"_s, u"A_Name1"_s, kGrund),
        edit(u"Name &2"_s, u"A_Name2"_s, kGrund),
        edit(u"Name &3"_s, u"A_Name3"_s, kGrund),
        edit(u"St&raße"_s, u"A_Strasse"_s, kGrund),
        plz,
        ort,
        edit(u"&Telefon"_s, u"A_Telefon"_s, kGrund, 22),
        beside(u"Hand&y"_s, u"A_Handy"_s, kGrund, 22),
        edit(u"Fa&x"_s, u"A_Fax"_s, kGrund, 22),
        beside(u"Sachbearb&eiter"_s, u"A_Sachbearbeiter"_s, kGrund),
        edit(u"E-Ma&il"_s, u"A_Email"_s, kGrund),
        beside(u"Website"_s, u"A_Website"_s, kGrund),
        link(u"Kunde"_s, u"A_KundenNr"_s),
        link(u"Objekt"_s, u"A_ObjektNr"_s, true),
        link(u"Lieferant"_s, u"A_LieferantNr"_s, true),
        link(u"Mitarbeiter"_s, u"A_PersonalNr"_s, true),
        link(u"Notdienst"_s, u"A_NotdienstNr"_s, true),
        {.caption = u"Notizen"_s,
         .field = u"A_Notizen"_s,
         .kind = FieldKind::RichText,
         .page = kNotizen},
        {.caption = u"Beschreibung"_s,
         .field = u"A_Beschreibung"_s,
         .kind = FieldKind::RichText,
         .page = kNotizen},
        {.caption = u"Briefanrede"_s, .field = u"A_BriefAnrede"_s, .page = kZusatz},
        {.caption = u"Planquadrat"_s, .field = u"A_PlanQuadrat"_s, .page = kZusatz, .width = 10},
        {.caption = u"Langbezeichnung"_s,
         .field = u"A_Langbezeich"_s,
         .kind = FieldKind::Memo,
         .page = kZusatz},
        {.caption = u"Bankname"_s, .field = u"A_Bankname"_s, .page = kZusatz, .width = 40},
        {.caption = u"BLZ"_s, .field = u"A_BankBlz"_s, .page = kZusatz, .width = 10},
        {.caption = u"Konto"_s, .field = u"A_BankKonto"_s, .page = kZusatz, .width = 14},
        ListField(u"Zahlart"_s, u"A_BankZahlart"_s, kZusatz, 30, u"ZA_ID"_s, u"ZA_Text"_s),
        {.caption = u"Ansprechpartner"_s,
         .field = u"A_BankAnprech"_s,
         .page = kZusatz,
         .width = 40},
        {.caption = u"Telefon"_s, .field = u"A_BankTelefon"_s, .page = kZusatz, .width = 22},
    };
    // Fourteen search terms, A_Sb01 to A_Sb14, two to a line: odd numbers start a line, even ones
    // join it.
    for (int i = 1; i <= 14; ++i) {
        // Padded with zeros to two digits, e.g. 3 gives A_Sb03.
        const QString field = u"A_Sb%1"_s.arg(i, 2, 10, QLatin1Char('0'));
        f << (i % 2 == 1 ? edit(u"Suchbegriff %1"_s.arg(i), field, kSuch, 30)
                         : beside(u"Suchbegriff %1"_s.arg(i), field, kSuch, 30));
    }
    return f;
}

// Reloads the form's table and tells the view, after rows were written through other means.
void refreshForm(TF_TableForm& form) {
    form.table().refresh();
    form.source().notifyViewChanged();
}

// A page's cursor reads rows another cursor wrote.
void refreshPage(TF_ListForm& form, const QString& title) {
    // A page that is missing or whose table is closed is skipped.
    AdressDetailPage* page = AdressPageOf(form, title);
    if (!page || !page->table().isOpen())
        return;
    page->table().refresh();
    page->source().notifyViewChanged();
}

void markAll(TF_TableForm& form, bool mark) {
    // MarkAllAdressen runs inside the source's writeMarks. The refresh afterwards shows the rows
    // it changed.
    form.source().writeMarks([&] { MarkAllAdressen(form.table(), mark); });
    refreshForm(form);
}

// As the user does: the current address's mark toggled; who may not mark
// is told so also where there is no address.
void toggleMark(TF_TableForm& form) {
    widgets::guarded(&form, [&] {
        form.source().requireMarking();
        table::Table& t = form.table();
        // On a closed or empty table only the right is checked. A null mark counts as unmarked, so
        // toggling it marks the address.
        if (t.isOpen() && !t.isEmpty())
            form.source().writeMark(!t.field(kMarkField).asBooleanOr(false));
    });
}

// A selection saved is a list of addresses in a file of the program
// directory, kept for everyone: the address book's export.
constexpr FunctionRight kSavingSelection = ExportRightOf(kAdressFunction);

// Both the export right and at least one marked address are required before the dialog opens.
void saveSelection(TF_TableForm& form) {
    RequireRight(kSavingSelection);
    RequireMarkedAdressen();
    // The dialog adds the ending itself, so overwriting "name.sel" is confirmed
    // also when only "name" was typed.
    QFileDialog dialog(&form, u"Auswahl speichern"_s, SelectDir, kSelFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(u"sel"_s);
    // Cancel or no file chosen: nothing is saved.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    SaveAdressSelection(dialog.selectedFiles().constFirst());
}

void loadSelection(TF_TableForm& form) {
    const QString file =
        QFileDialog::getOpenFileName(&form, u"Auswahl laden"_s, SelectDir, kSelFilter);
    if (file.isEmpty())
        return;
    LoadAdressSelection(file);
    // Loading a selection changes the marks in stored rows, so the view is reloaded.
    refreshForm(form);
}

// One "Neu…" context-menu entry. It holds the caption, the create right checked, the module to
// run, the DataModule1 table to fill and the field prefix handed to AppendFromAdress.
struct NewRecordEntry {
    QString caption;
    int right;
    QString moduleId;
    QString tableObject;
    QString prefix;
};

// Opens the master form first, so that its address-book locate cannot move
// away from the new record, then appends the record filled from the address.
void newRecordFromAdress(TF_TableForm& form, const NewRecordEntry& e) {
    // Without the create right nothing happens. Pending address edits are posted so that the new
    // record copies stored values.
    if (!CheckCreateRight(e.right))
        return;
    table::Table& source = form.table();
    if (source.isEditing())
        source.post();
    // A missing dispatcher or module raises a DbError that names the entry's caption.
    if (!dispatcher() || !dispatcher()->isAvailable(e.moduleId))
        throw DbError(
            u"Der Programmteil für \"%1\" ist in dieser Version nicht enthalten."_s.arg(e.caption));
    dispatcher()->run(e.moduleId);
    AppendFromAdress(source, DataModule1().table(e.tableObject), e.prefix);
}

QList<FormActionDecl> contextMenu() {
    const NewRecordEntry entries[] = {
        {u"Neues Objekt anlegen"_s, 10, u"TF_Objekt"_s, u"TabObjekt"_s, u"O"_s},
        {u"Neuen Kunden anlegen"_s, 2, u"ShowKundenForm"_s, u"TabKunden"_s, u"K"_s},
        {u"Neuen Mitarbeiter anlegen"_s, 6, u"ShowPersonalForm"_s, u"TabPersonal"_s, u"P"_s},
        {u"Neuen Lieferanten anlegen"_s, 9, u"ShowLieferantForm"_s, u"TabLieferant"_s, u"K"_s},
        {u"Neuen Notdienst anlegen"_s, 33, u"ShowNotdienstForm"_s, u"TabNotdienst"_s, u"ND"_s},
    };
    QList<FormActionDecl> menu;
    // Each lambda keeps its own copy of its entry, because the entries array ends when contextMenu
    // returns.
    for (const NewRecordEntry& e : entries)
        menu << FormActionDecl{e.caption, [e](TF_TableForm& f) { newRecordFromAdress(f, e); }};
    // Passing an address on to its records writes stored rows: the address
    // book's edit right. Marks need what they serve.
    constexpr FunctionRight edit = EditRightOf(kAdressFunction);
    menu << FormActionDecl{u"Änderungen mitteilen"_s,
                           [](TF_TableForm& f) {
                               if (f.table().isEditing())
                                   f.table().post();
                               // Pending edits are posted first, so the stored address is what
                               // gets passed on.
                               PushAdressChanges(f.table());
                           },
                           edit}
         << FormActionDecl{u"Alle anwählen"_s, [](TF_TableForm& f) { markAll(f, true); }, kMarking}
         << FormActionDecl{u"Alle abwählen"_s, [](TF_TableForm& f) { markAll(f, false); }, kMarking}
         << FormActionDecl{u"Gewählte speichern"_s, &saveSelection, kSavingSelection}
         << FormActionDecl{u"Auswahl laden"_s, &loadSelection, kMarking}
         << FormActionDecl{u"Abbrechen"_s, nullptr};
    return menu;
}

// Posts pending edits, then requires marked addresses before the mailing opens.
void showMailing(TF_TableForm& form) {
    if (form.table().isEditing())
        form.table().post();
    RequireMarkedAdressen();
    ShowMailing(&form);
}

// "Dokumente": the documents of the customer, object or supplier that the
// focused link field or, elsewhere, the address's links choose.
void showDocuments(TF_TableForm& base) {
    // An unchecked cast: this action must only be attached to a list form, as AdressFormDecl does.
    auto& form = static_cast<TF_ListForm&>(base);
    table::Table& t = form.table();
    if (!t.isOpen() || t.isEmpty())
        return;
    if (t.isEditing())
        t.post();
    // The kind comes from the focused link field: 0 when none of the customer, object or supplier
    // fields holds the focus.
    int kind = AdressDocKindOfFocus(form, QApplication::focusWidget());
    QStringList lines;
    const int found =
        CollectAdressDocuments(FieldInt(t, u"A_Nr"_s), AllAdressDocCodes, kind, lines);
    if (found == 0) {
        ShowInfo(u"Es wurden keine passenden Datensätze gefunden!"_s);
        return;
    }
    // CountedText picks the singular text for one record and the plural text otherwise.
    ShowInfo(CountedText(found, u"Es wurden %1 Datensätze gefunden."_s,
                         u"Es wurde %1 Datensatz gefunden."_s));
    int nr = 0;
    QString name;
    // The number below picks the documents' owner. Any kind other than customer or object falls to
    // the supplier number, 0 included.
    if (kind == DocsOfKunde) {
        nr = FieldInt(t, u"A_KundenNr"_s);
        name = GetKundeMatchByNr(nr);
    } else if (kind == DocsOfObjekt) {
        nr = FieldInt(t, u"A_ObjektNr"_s);
        name = GetObjektMatchByNr(nr);
    } else {
        nr = FieldInt(t, u"A_LieferantNr"_s);
        name = GetLieferantMatchByNr(nr);
    }
    ShowDocViewForm(nr, name, kind, lines);
}

// The view came back after the letters; the protocol may have new rows.
void serienbrief(TF_TableForm& form) {
    // Runs after success and after an exception alike; the exception is rethrown after the
    // refresh.
    const auto refresh = [&form] {
        form.source().notifyViewChanged();
        if (auto* list = qobject_cast<TF_ListForm*>(&form))
            refreshPage(*list, kProtokoll);
    };
    try {
        RunSerienbriefOver(form);
    } catch (...) {
        refresh();
        throw;
    }
    refresh();
}

// The phone filter and the expression filter beside the search line.
void buildFilters(TF_ListForm& form) {
    // The grid's reading cursor applies the phone filter too.
    form.source().rows().setSetup(
        [](table::Table& reader) { reader.setFilterFunction(AdressMatchesPhoneFilter); });
    // A width of fourteen digits follows below; the text is applied trimmed on every edit.
    auto* phoneLabel = new QLabel(u"Telefon-&Filter"_s, &form);
    auto* phone = new QLineEdit(&form);
    phone->setObjectName(u"EditFilter"_s);
    phone->setFixedWidth(phone->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 14);
    phoneLabel->setBuddy(phone);
    form.watchLikeSearch(*phone);
    QObject::connect(phone, &QLineEdit::textEdited, &form, [&form](const QString& text) {
        widgets::guarded(&form, [&] {
            // Applied on each typed change. notifyViewChanged makes the grid and the record count
            // read again.
            SetAdressPhoneFilter(form.table(), text.trimmed());
            form.source().notifyViewChanged();
        });
    });
    auto* exprLabel = new QLabel(u"&Ausdrucksfilter"_s, &form);
    auto* expr = new QComboBox(&form);
    expr->setObjectName(u"cbAuswahl"_s);
    expr->setEditable(true);
    expr->setInsertPolicy(QComboBox::NoInsert);
    expr->setMinimumWidth(expr->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 30);
    expr->setToolTip(u"Filterausdruck, z. B. A_Ort='Bonn'; mit Enter anwenden"_s);
    exprLabel->setBuddy(expr);
    // Earlier expressions fill the drop-down, and the edit line starts empty.
    expr->addItems(LoadAdrSucheHistory());
    expr->setEditText(QString());
    // Enter and the box's message taking the focus both end the editing:
    // an expression refused once is not named again until it is changed.
    const auto refused = std::make_shared<QString>();
    QObject::connect(expr->lineEdit(), &QLineEdit::textEdited, &form,
                     [refused] { refused->clear(); });
    const auto apply = [&form, expr, refused] {
        const QString text = expr->currentText().trimmed();
        // Nothing happens when the text already is the table's filter and the filtered state
        // agrees, e.g. an empty text with no filter active. This keeps editingFinished and
        // activated from applying the same text twice.
        if (text == form.table().filter() && form.table().isFiltered() == !text.isEmpty())
            return;
        if (!refused->isEmpty() && text == *refused)
            return;
        try {
            // A DbError from an invalid expression is shown once and remembered in refused; no
            // filter change is reported.
            SetAdressFilterExpression(form.table(), text);
        } catch (const DbError& e) {
            *refused = text;
            ShowError(u"Der Filterausdruck ist ungültig:\r"_s + e.message());
            return;
        }
        form.source().notifyViewChanged();
        // The history is rebuilt from the combo's items. It is rewritten and saved only when
        // AddAdrSucheHistory changed it. clear() also empties the edit text, so the applied text
        // is put back.
        QStringList history;
        for (int i = 0; i < expr->count(); ++i)
            history << expr->itemText(i);
        const QStringList updated = AddAdrSucheHistory(history, text);
        if (updated == history)
            return;
        expr->clear();
        expr->addItems(updated);
        expr->setEditText(text);
        SaveAdrSucheHistory(updated);
    };
    const auto applyGuarded = [&form, apply] { widgets::guarded(&form, apply); };
    QObject::connect(expr->lineEdit(), &QLineEdit::editingFinished, &form, applyGuarded);
    QObject::connect(expr, &QComboBox::activated, &form, applyGuarded);
    // A line of their own below the search line, which has no room left.
    auto* row = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{phoneLabel, phone, exprLabel, expr})
        row->addWidget(w);
    row->addStretch();
    // Inserted right below the top row when the form's layout is a box layout that contains the
    // top row; otherwise the row is nested into the top row itself.
    auto* column = qobject_cast<QBoxLayout*>(form.layout());
    const int at = column ? column->indexOf(&form.topRow()) : -1;
    if (column && at >= 0)
        column->insertLayout(at + 1, row);
    else
        form.topRow().addLayout(row);
}

// The link fields take the tooltip colour while they have the focus.
class LinkFocusTint : public QObject {
public:
    explicit LinkFocusTint(QObject* parent) : QObject(parent) {}

protected:
    // Only the Base colour changes, on focus in and out, and the event is always passed on.
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool in = event->type() == QEvent::FocusIn;
        if (auto* w = qobject_cast<QWidget*>(watched);
            w && (in || event->type() == QEvent::FocusOut)) {
            QPalette p = w->palette();
            p.setColor(QPalette::Base,
                       QApplication::palette().color(in ? QPalette::ToolTipBase : QPalette::Base));
            w->setPalette(p);
        }
        return QObject::eventFilter(watched, event);
    }
};

void tintLinkFields(TF_ListForm& form) {
    if (!form.fields())
        return;
    // One filter object, owned by the form, serves every link editor found; fields without an
    // editor are skipped.
    auto* tint = new LinkFocusTint(&form);
    for (const QString& field : kLinkFields)
        if (QWidget* editor = form.fields()->editor(field))
            editor->installEventFilter(tint);
}

// The tooltip says what the button waits for. A caption without a button is ignored.
void disableWaiting(TF_ListForm& form, const QString& caption, const QString& waitsFor) {
    if (QPushButton* b = form.button(caption)) {
        b->setEnabled(false);
        b->setToolTip(u"Noch nicht verfügbar: wartet auf "_s + waitsFor + u'.');
    }
}

void showPosition(TF_ListForm& form) {
    table::Table& t = form.table();
    // A closed table shows 0/0.
    ShowAdressRecordPosition(t.isOpen() ? t.recNo() : 0, t.isOpen() ? t.recordCount() : 0);
}

// "n/count" beside the search line, kept by the record rules' hook.
void buildRecordCount(TF_ListForm& form) {
    auto* label = new QLabel(&form);
    label->setObjectName(u"lbReccount"_s);
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(u"000000/000000"_s));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Inserted before the last item of the top row.
    form.topRow().insertWidget(form.topRow().count() - 1, label);
    // A filter changes the count without a move.
    QObject::connect(&form.source(), &widgets::DataSource::viewChanged, &form,
                     [&form] { showPosition(form); });
}

void prepareAdressPrint(TF_TableForm&, ListPrintButton& b) {
    // Both print entries hand the button these three dispatch types.
    b.dispatchTypes = {22000, 22100, 22200};
}

} // namespace

ListFormDecl AdressFormDecl() {
    ListFormDecl d;
    d.right = kAdressFunction;
    TableFormDecl& f = d.form;
    f.formClass = u"TF_Adress"_s;
    f.caption = u"Adressen"_s;
    f.table = u"TabAdress"_s;
    f.gridName = u"GridAdresse"_s;
    // Column widths are in characters; A_Selected shows the marks.
    f.columns = {{u"A_Nr"_s, u"Nummer"_s, 7},        {u"A_Match"_s, u"Suchbegriff"_s, 16},
                 {u"A_Name1"_s, u"Name1"_s, 22},     {u"A_Name2"_s, u"Name2"_s, 14},
                 {u"A_Strasse"_s, u"Strasse"_s, 20}, {u"A_Plz"_s, u"Plz"_s, 6},
                 {u"A_Ort"_s, u"Ort"_s, 14},         {u"A_Selected"_s, u"Wahl"_s, 5}};
    f.titleSort = TitleSort::ByColumn;
    f.initialSortField = u"A_Nr"_s;
    f.fields = adressFields();
    // A grid column's action opens the postal-code picker sorted by that column.
    f.columnActions = {{u"A_Plz"_s, [](TF_TableForm& form) { pickPlzOrt(u"PLZ"_s, &form); }},
                       {u"A_Ort"_s, [](TF_TableForm& form) { pickPlzOrt(u"ORT"_s, &form); }}};
    f.lookups = {{u"A_BankZahlart"_s, u"TabZahlart"_s}};
    // Letters and mails go out to the marked addresses: what a print hands on.
    f.buttons = {{u"Mailing"_s, &showMailing, kMailingRight},
                 {u"Serienbrief"_s, &serienbrief, PrintRightOf(kAdressFunction)},
                 {u"Dokumente"_s, &showDocuments}};
    f.contextMenu = contextMenu();
    // Vorschau and Drucken share list 22000 and PrintAdressList and differ only in the 1/0
    // argument.
    f.prints = {{u"&Vorschau"_s, 22000, u"PrintAdressList"_s, 1, &prepareAdressPrint},
                {u"&Drucken"_s, 22000, u"PrintAdressList"_s, 0, &prepareAdressPrint}};
    f.helpPage = u"adressen.html"_s;
    f.minimumSize = {940, 700};
    f.placement = {kPlacementFile01,
                   u"Adress"_s,
                   {u"GridAdresse.Columns"_s, u"lbSort.Caption"_s},
                   StorePositionAndState};

    // A_Nr is proposed by ProposeAdressNr.
    d.numberProposal = {u"A_Nr"_s, {}, &ProposeAdressNr};
    d.bankPair = {u"A_Bankname"_s, u"A_BankBlz"_s};
    d.customPages = AdressDetailPages(kNotizen, kSuch, kSuch);
    // The table may have been closed by a client switch or a build.
    d.activated = [](TF_ListForm& form) {
        if (!form.table().isOpen()) {
            OpenAdressFormTables(form);
            form.source().notifyViewChanged();
        }
    };
    // Keeps the "n/count" label in step with each record shown.
    d.recordShown = [](TF_ListForm& form) { showPosition(form); };
    // The list's menu holds the marks' entries: within reach of whoever may
    // mark, though he may not change the addresses.
    d.applyRights = [](TF_ListForm& form) {
        // Without the marking right, the grid keeps its default context-menu policy.
        if (Holds(kMarking))
            form.grid().setContextMenuPolicy(Qt::CustomContextMenu);
    };
    d.build = [](TF_ListForm& form) {
        // The tables are opened before the filters and the count are built, since these read
        // form.table().
        OpenAdressFormTables(form);
        // The form's tables live as long as it does.
        QObject::connect(&form, &QObject::destroyed, [] { CloseAdressFormTables(nullptr); });
        buildFilters(form);
        buildRecordCount(form);
        // Marking is wired to A_Selected of the form's table under kMarking. The toggle goes
        // through toggleMark, so the right is checked even on an empty table.
        RightsGate::of(form).marking(
            {form.table().tableName(), kMarkField, kMarking}, nullptr,
            [&form] { toggleMark(form); }, &form.source());
        tintLinkFields(form);
        // A missing service disables the button, and its tooltip names what it waits for.
        if (!IsSerienbriefPrintAvailable())
            disableWaiting(form, u"Serienbrief"_s, u"den Serienbriefdruck"_s);
        if (!IsDataSafetyServiceAvailable(DataSafetyService::DocumentViewer))
            disableWaiting(form, u"Dokumente"_s, u"die Dokumentenanzeige"_s);
        // Like a speed button: the link field keeps the focus that chooses the kind.
        if (QPushButton* b = form.button(u"Dokumente"_s))
            b->setFocusPolicy(Qt::NoFocus);
    };
    return d;
}

void ShowAdressForm() {
    ShowListForm(u"TF_Adress"_s);
}

// Returns the document kind of the link field that is or contains the focus widget. It returns 0
// when there is no field form, no focus, or the focus lies elsewhere, the staff and
// emergency-service links included.
int AdressDocKindOfFocus(const TF_ListForm& form, const QWidget* focus) {
    const widgets::FieldForm* fields = form.fields();
    if (!fields || !focus)
        return 0;
    const std::pair<const char*, int> kinds[] = {{"A_KundenNr", DocsOfKunde},
                                                 {"A_ObjektNr", DocsOfObjekt},
                                                 {"A_LieferantNr", DocsOfLieferant}};
    for (const auto& [field, kind] : kinds)
        if (const QWidget* editor = fields->editor(QString::fromLatin1(field));
            editor && (editor == focus || editor->isAncestorOf(focus)))
            return kind;
    return 0;
}

// Stores the dispatcher in the function-local static; null disables the "Neu…" entries with a
// DbError.
void SetAdressFormDispatcher(ModuleDispatcher* d) {
    dispatcher() = d;
}

// Does nothing without the data module or its tables. With no address form open, only the shared
// table is opened if needed and reloaded. With the form open, its tables are reopened, the view is
// notified, and the contacts, journal and protocol pages are refreshed.
void OpenAdressTables() {
    if (!HasDataModule1() || !DataModule1().hasTables())
        return;
    TF_ListForm* form = FindListForm(u"TF_Adress"_s);
    if (!form) {
        // The build's entry reads the table without the form.
        table::Table& t = adress();
        if (!t.isOpen())
            t.open();
        t.refresh();
        return;
    }
    OpenAdressFormTables(*form);
    form->table().refresh();
    form->source().notifyViewChanged();
    for (const QString& title : {AdressContactsPage, AdressJournalPage, AdressProtocolPage})
        refreshPage(*form, title);
}

// Does nothing when the form or its label is missing; e.g. 12 and 340 show "12/340".
void ShowAdressRecordPosition(int recNo, int count) {
    TF_ListForm* form = FindListForm(u"TF_Adress"_s);
    if (QLabel* label = form ? form->findChild<QLabel*>(u"lbReccount"_s) : nullptr)
        label->setText(QString::number(recNo) + u'/' + QString::number(count));
}
