/*
 * Declares the purchase-order editor for the shared document-editor frame and supplies its
 * callbacks. The frame calls openTables before a session and closeTables after it, createOrder or
 * openOrder to start, and finishOrder to end; between these calls, the field and column pickers
 * fill the head and the lines. The chosen supplier's id is kept in the form's state under kLiefId,
 * and the supplier-article picker depends on it. A line's quantity is spread over stock rows in
 * TabBestObj, which the stock panel edits and sums back into the line. The data module's insert
 * switch for those rows is toggled so that rows are added only through the "&Neues Objekt" button.
 */
#include "commercial/gui/purchasing/tf_bestedit.h"

#include "commercial/documents/documentediting.h"
#include "commercial/gui/editors/doceditparts.h"
#include "commercial/gui/editors/tf_docedit.h"
#include "commercial/gui/purchasing/tf_bestvor.h"
#include "commercial/purchasing/purchaseorders.h"
#include "commercial/purchasing/purchasingrules.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/lookups/lookups.h"
#include "core/data/masterrules/supplierarticles.h"
#include "core/data/numbers/counters.h"
#include "core/data/worktables/printforms.h"
#include "core/data/worktables/worktable.h"
#include "core/messages/messages.h"
#include "masterdata/dialogs/pickers.h"
#include "platform/errors.h"
#include "platform/table/table.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbedit.h"

#include <QDate>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using table::Table;

namespace {

// Key in the form's state map that holds the supplier id; an absent key reads as 0, meaning no
// supplier yet.
const QString kLiefId = u"liefId"_s;
const QString kNewObject = u"&Neues Objekt"_s;
// Form type passed to the print-form picker; the order list declares the same value.
constexpr int kFormType = 76000;
constexpr int kRight = 57;

// QVariant::toInt gives 0 for a missing key, so a new form reports no supplier.
int liefIdOf(TF_DocEdit& form) {
    return form.state().value(kLiefId).toInt();
}

// The tables the editor needs beyond head and lines, opened for the session
// when they were closed and closed again afterwards.
struct SessionTables {
    // One flag per table, true when openTables opened that table. closeTables closes only the
    // flagged ones, so tables that were already open elsewhere stay open.
    bool head = false, lines = false, stock = false, liefArt = false;
};
// A single static instance serves every session; closeTables resets it for the next one.
SessionTables& sessionTables() {
    static SessionTables opened;
    return opened;
}

// The flag is set before opening, so it is true exactly when this call did the opening.
void openIfClosed(Table& t, bool& opened) {
    opened = !t.isOpen();
    if (opened)
        t.open();
}

// Besides opening the tables, this allows inserts into the stock rows for the whole session;
// StockPanel turns that off while it is shown.
void openTables() {
    TDataModule1& dm = DataModule1();
    SessionTables& s = sessionTables();
    openIfClosed(dm.TabBestKopf(), s.head);
    openIfClosed(dm.TabBestSatz(), s.lines);
    openIfClosed(dm.TabBestObj(), s.stock);
    openIfClosed(dm.TabLiefArt(), s.liefArt);
    dm.SetBestObjInsertAllowed(true);
}

// Withdraws insert permission first, then closes the tables in the reverse order of opening and
// clears the flags.
void closeTables() {
    TDataModule1& dm = DataModule1();
    dm.SetBestObjInsertAllowed(false);
    SessionTables& s = sessionTables();
    if (s.liefArt)
        dm.TabLiefArt().close();
    if (s.stock)
        dm.TabBestObj().close();
    if (s.lines)
        dm.TabBestSatz().close();
    if (s.head)
        dm.TabBestKopf().close();
    s = {};
}

// A field without a DbEdit editor is skipped silently.
void setReadOnly(TF_DocEdit& form, const QString& field) {
    if (auto* edit = form.fieldEditorAs<widgets::DbEdit>(field))
        edit->setAlwaysReadOnly(true);
}

// These five head fields are shown read-only for both new and opened orders; their values are set
// by pickers or by other code, never typed.
void lockFields(TF_DocEdit& form) {
    for (const QString& f :
         {u"R_LiefNr"_s, u"R_Nr"_s, u"R_FaelligDatum"_s, u"R_DatumErstell"_s, u"R_DatumDruck"_s})
        setReadOnly(form, f);
}

// Head.

void pickLieferant(TF_DocEdit& form, QWidget&) {
    // Once chosen, the supplier of an order stays.
    if (liefIdOf(form) != 0)
        return;
    // A result of 0 means no supplier was chosen, and the head is left unchanged.
    const int nr =
        SelectLieferant(0, 340, EditorLeft(form, 200), EditorTop(form, 140), form.sortField());
    if (nr == 0)
        return;
    Table& head = form.head();
    const int id = GetLieferantIdByNr(nr);
    // Supplier master data is read through a temporary table on Liefrnt.db in LumoDB.
    auto suppliers = OpenTempTable(u"LumoDB"_s, u"Liefrnt.db"_s);
    // The whole update runs inside CancelEditOnError, with the head put into edit or insert first.
    // The supplier number is written even when no supplier record matches it.
    CancelEditOnError(head, [&] {
        EnsureEditOrInsert(head);
        head.field(u"R_LiefNr"_s).setValue(nr);
        // Copies the seven address fields as pairs: each head field takes the value of its
        // supplier field.
        if (suppliers->locate({u"K_Nr"_s}, {nr})) {
            const QList<std::pair<QString, QString>> address = {
                {u"R_LMatch"_s, u"K_Match"_s},    {u"R_Lname1"_s, u"K_Name1"_s},
                {u"R_Lname2"_s, u"K_Name2"_s},    {u"R_Lname3"_s, u"K_Name3"_s},
                {u"R_LPlz"_s, u"K_Plz"_s},        {u"R_LOrt"_s, u"K_Ort"_s},
                {u"R_LStrasse"_s, u"K_Strasse"_s}};
            for (const auto& [to, from] : address)
                head.field(to).setValue(FieldText(*suppliers, from));
            // K_EigeneKdNr is text, and only a whole number after trimming is stored. For example,
            // " 4711 " becomes 4711, while "A-12" leaves R_EigeneKdNr as it was.
            bool numeric = false;
            const int eigene = FieldText(*suppliers, u"K_EigeneKdNr"_s).trimmed().toInt(&numeric);
            if (numeric)
                head.field(u"R_EigeneKdNr"_s).setValue(eigene);
        }
        head.post();
    });
    // Set after posting, so later pickers see the supplier; the early return at the top then
    // blocks a second pick.
    form.state().insert(kLiefId, id);
}

void pickPrintForm(TF_DocEdit& form, QWidget& editor) {
    ChooseHeadPrintForm(form, &editor, kFormType);
}

// The button variant anchors the picker on the R_PrintFormNo editor instead of on a clicked field.
void choosePrintForm(TF_DocEdit& form) {
    ChooseHeadPrintForm(form, form.fieldEditor(u"R_PrintFormNo"_s), kFormType);
}

// Lines.

void postLine(TF_DocEdit& form) {
    // Stores a pending line edit so that later steps read the posted line.
    if (form.lines().isEditing())
        form.lines().post();
}

// The button is enabled only when a line exists and has an article number, the same test addObject
// repeats. Setup also exposes this call to other code through a hook.
void updateNewObjectButton(TF_DocEdit& form) {
    if (QPushButton* b = form.button(kNewObject))
        b->setEnabled(form.hasLines() && !FieldText(form.lines(), u"S_ArtNr"_s).isEmpty());
}

// The line's article id is read before the change, so spreading can be limited to an actual change
// of article.
void setArticle(TF_DocEdit& form, int artikelId, bool alwaysSpread) {
    TDataModule1& dm = DataModule1();
    const int before = LineInt(form, u"S_MatID"_s);
    const TBestLineArticle set = SetBestLineArticle(dm, artikelId, liefIdOf(form));
    // Missing leaves the line as it was and only shows the error. Unpriced keeps the article but
    // moves the user to the unit-price column.
    if (set == TBestLineArticle::Missing) {
        ShowError(DbEntryNotFoundText);
        return;
    }
    // Spreading over the stocks uses the current supplier id. With alwaysSpread false and the same
    // article chosen again, the spreading is skipped.
    if (alwaysSpread || artikelId != before)
        SpreadBestLineOverStocks(dm, liefIdOf(form));
    updateNewObjectButton(form);
    if (set == TBestLineArticle::Unpriced) {
        ShowInfo(UnpricedOrderLineText(FieldText(form.lines(), u"S_ArtNr"_s)));
        form.selectColumn(u"S_EPreis"_s);
    }
}

void pickArtikel(TF_DocEdit& form) {
    const int start = LineInt(form, u"S_MatID"_s);
    const int id =
        SelectArtikel(start, 0, 400, EditorLeft(form, 40), EditorTop(form, 80), form.sortField());
    // A result of 0 is a cancelled pick and the current article needs no change, so neither case
    // touches the line.
    if (id == 0 || id == start)
        return;
    setArticle(form, id, false);
}

void pickLiefArtikel(TF_DocEdit& form) {
    // A supplier is required, because the picker lists only that supplier's articles.
    const int liefId = liefIdOf(form);
    if (liefId == 0) {
        ShowError(u"Kein Lieferant angegeben!"_s);
        return;
    }
    const int start = LineInt(form, u"S_LArtID"_s);
    const int id = SelectLiefArtikelById(start, liefId, 400, form.sortField(), EditorTop(form, 80),
                                         EditorLeft(form, 40));
    if (id == 0 || id == start)
        return;
    // Maps the supplier article to its article through the article number. Spreading is forced, so
    // choosing another supplier article of the same article still spreads the line again.
    const int artikelId = GetArtikelIdByArtNo(0, LiefArtArtNoById(id));
    setArticle(form, artikelId, true);
}

void pickKostart(TF_DocEdit& form) {
    const int current = LineInt(form, u"S_KostenKonto"_s);
    const int nr =
        SelectKostart(current, 280, EditorLeft(form, 220), EditorTop(form, 20), form.sortField());
    // Cancelled or unchanged picks do nothing; otherwise the cost account is written and the line
    // is posted at once.
    if (nr == 0 || nr == current)
        return;
    Table& lines = form.lines();
    CancelEditOnError(lines, [&] {
        EnsureEditOrInsert(lines);
        lines.field(u"S_KostenKonto"_s).setValue(nr);
        lines.post();
    });
}

// The stock rows of the current line: only "Best.-Menge" is typed; leaving
// sums them into the line's quantity.
class StockPanel : public QDialog {
public:
    // Binds a grid to TabBestObj with a rights check that allows only editing, so rows cannot be
    // inserted or deleted from this grid.
    explicit StockPanel(TF_DocEdit& form) : QDialog(&form), m_form(form) {
        setObjectName(u"PanelObjekte"_s);
        setWindowTitle(u"Objekte"_s);
        TDataModule1& dm = DataModule1();
        m_source = new widgets::DataSource(dm.TabBestObj(), this);
        m_source->setRightsCheck(
            [](widgets::EditAction a) { return a == widgets::EditAction::Edit; });
        m_grid = new widgets::DataGrid(*m_source, this);
        m_grid->setObjectName(u"GridObjekte"_s);
        SetUpStockRowGrid(*m_grid);
        auto* close = new QPushButton(u"S&chließen"_s, this);
        close->setObjectName(u"btnSchliessen"_s);
        connect(close, &QPushButton::clicked, this, &QDialog::accept);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(close);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(m_grid, 1);
        layout->addLayout(buttons);
        resize(860, 300);
        // Rows are not added in the grid, only through "&Neues Objekt".
        dm.SetBestObjInsertAllowed(false);
    }
    // Grid and source are removed before the dialog's other children, and inserts are allowed
    // again for the rest of the editor session.
    ~StockPanel() override {
        delete m_grid;
        delete m_source;
        DataModule1().SetBestObjInsertAllowed(true);
    }
    widgets::DataGrid& grid() const { return *m_grid; }

    // Runs on OK and on Escape alike, since accept and reject both end in done. The pending cell
    // is committed first, then the stock rows are summed into the line's quantity inside form.run.
    void done(int result) override {
        m_grid->commitEdit();
        m_form.run([] { SumStockRowsIntoLine(DataModule1()); });
        QDialog::done(result);
    }

private:
    TF_DocEdit& m_form;
    widgets::DataSource* m_source = nullptr;
    widgets::DataGrid* m_grid = nullptr;
};

// Posts any pending line edit first, then shows the panel modally with the cursor on the only
// column that can be typed. The panel is destroyed when exec returns, which allows inserts again.
void showStockPanel(TF_DocEdit& form) {
    postLine(form);
    StockPanel panel(form);
    panel.grid().selectField(u"BO_BestMenge"_s);
    panel.grid().setFocus();
    panel.exec();
}

// Does nothing without a line or an article number, the same state in which the button is
// disabled.
void addObject(TF_DocEdit& form) {
    if (!form.hasLines() || FieldText(form.lines(), u"S_ArtNr"_s).isEmpty())
        return;
    postLine(form);
    TDataModule1& dm = DataModule1();
    int objektNr = 0;
    {
        // The work table holds the selectable objects only for the pick, and the inner block
        // destroys it before the stock row is added. A DbError on creation ends the action with a
        // message.
        std::unique_ptr<WorkTable> work;
        try {
            work = std::make_unique<WorkTable>(u"LumoDB"_s, SelectableObjectsDef());
        } catch (const DbError& e) {
            ShowError(u"Temporäre Datei kann nicht erzeugt werden\r"_s + e.message());
            return;
        }
        // FillSelectableObjects returns the number of rows written; 0 ends with an error and no
        // picker is shown.
        if (FillSelectableObjects(dm, work->name()) == 0) {
            ShowError(u"Keine wählbaren Objekte gefunden!"_s);
            return;
        }
        objektNr = SelectObjektFromTable(0, 340, EditorLeft(form, 40), EditorTop(form, 140),
                                         form.sortField(), u"LumoDB"_s, work->name());
    }
    // A result of 0 is a cancelled pick. Otherwise a manual stock row is added for the chosen
    // object, and the panel opens so its quantity can be typed.
    if (objektNr == 0)
        return;
    AddManualStockRow(dm, objektNr);
    showStockPanel(form);
}

// The session.

void setup(TF_DocEdit& form) {
    // The hook can be called after the form is gone, so it holds a QPointer and then does nothing;
    // the destroyed signal also clears the hook.
    QPointer<TF_DocEdit> guarded(&form);
    PurchasingFormHooksRegistry().UpdateNewObjectButton = [guarded] {
        if (guarded)
            updateNewObjectButton(*guarded);
    };
    QObject::connect(&form, &QObject::destroyed,
                     [] { PurchasingFormHooksRegistry().UpdateNewObjectButton = nullptr; });
    // Alt+K opens the calendar of the date field that has the focus.
    auto* calendar = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_K), &form);
    // Checks the three date fields in this order and opens the calendar only for the one with
    // focus; if none has focus, Alt+K does nothing.
    QObject::connect(calendar, &QShortcut::activated, &form, [&form] {
        for (const QString& field : {u"R_DatumErstell"_s, u"R_DatumDruck"_s, u"R_FaelligDatum"_s})
            if (QWidget* editor = form.fieldEditor(field); editor && editor->hasFocus()) {
                form.run([&] { PickHeadDate(form, *editor, field); });
                return;
            }
    });
}

// Creates the head with 0, the default print form of the order kind and today's date. It then
// resets the supplier id to 0, which leaves the supplier picker usable.
void createOrder(TF_DocEdit& form) {
    CreateBestellungHead(DataModule1(), 0, DefaultPrintFormOfKind(int(TDocKind::Bestellung)),
                         QDate::currentDate());
    form.state().insert(kLiefId, 0);
    lockFields(form);
    updateNewObjectButton(form);
}

// A head without a supplier number gets id 0. A missing print form number is set to 1, which puts
// the head into edit.
void openOrder(TF_DocEdit& form) {
    Table& head = form.head();
    const int liefNr = FieldInt(head, u"R_LiefNr"_s);
    form.state().insert(kLiefId, liefNr ? GetLieferantIdByNr(liefNr) : 0);
    if (head.field(u"R_PrintFormNo"_s).isNull()) {
        head.edit();
        head.field(u"R_PrintFormNo"_s).setValue(1);
    }
    lockFields(form);
    updateNewObjectButton(form);
}

// A new order without lines goes, and its number back to the counter. The
// line still being written counts: what was typed into it is stored with the
// order (the editor has dropped a started line nothing was typed into).
bool finishOrder(TF_DocEdit& form) {
    // With the lines table closed, the order is not treated as new and no number goes back to the
    // counter. Otherwise a new order passes PutBackBestellungNr to FinishDocumentEditing.
    if (!form.lines().isOpen())
        return FinishDocumentEditing(form.head(), form.lines(), false);
    return FinishDocumentEditing(form.head(), form.lines(), form.isNew(), &PutBackBestellungNr);
}

} // namespace

TDocEditDecl BestEditDeclaration() {
    TDocEditDecl d;
    d.formClass = u"TF_BestEdit"_s;
    d.designCaption = u"Bestellungen bearbeiten"_s;
    d.newCaption = u"Bestellung erfassen"_s;
    d.editCaption = u"Bestellung bearbeiten"_s;
    d.headTable = u"TabBestKopf"_s;
    d.lineTable = u"TabBestSatz"_s;
    d.openTables = openTables;
    d.closeTables = closeTables;

    const QString choose = u"Auswahl: Doppelclick"_s;
    const QString calendar = u"Kalender: Doppelclick oder Alt+K"_s;
    d.head = {
        {Grouped(u"Lieferant"_s,
                 {Hinted(DocFieldOf(u"&Lief.-Nr."_s, u"R_LiefNr"_s, 7, pickLieferant), choose),
                  SameLine(DocFieldOf({}, u"R_LMatch"_s)), DocFieldOf(u"Name &1"_s, u"R_Lname1"_s),
                  DocFieldOf(u"Name &2"_s, u"R_Lname2"_s), DocFieldOf(u"Name &3"_s, u"R_Lname3"_s),
                  DocFieldOf(u"Straße"_s, u"R_LStrasse"_s),
                  DocFieldOf(u"PLZ/Ort"_s, u"R_LPlz"_s, 6), SameLine(DocFieldOf({}, u"R_LOrt"_s))}),
         6},
        {Grouped(u"Bestellung"_s,
                 {DocFieldOf(u"Bestell-Nr."_s, u"R_Nr"_s, 10),
                  Hinted(DocFieldOf(u"Erstell-Datum"_s, u"R_DatumErstell"_s, 10,
                                    HeadDatePick(u"R_DatumErstell"_s)),
                         calendar),
                  Hinted(DocFieldOf(u"Bestell-Datum"_s, u"R_DatumDruck"_s, 10,
                                    HeadDatePick(u"R_DatumDruck"_s)),
                         calendar),
                  Hinted(DocFieldOf(u"&Zahlbed."_s, u"R_ZahlBed"_s, 0, PickZahlbed), choose),
                  DocFieldOf(u"Skonto Tage"_s, u"R_ZahlBedTage"_s, 3),
                  SameLine(DocFieldOf(u"%"_s, u"R_ZahlBedSkonto"_s, 5)),
                  DocFieldOf(u"Skonto 2 Tage"_s, u"R_ZahlBedTage2"_s, 3),
                  SameLine(DocFieldOf(u"%"_s, u"R_ZahlBedSkonto2"_s, 5)),
                  DocFieldOf(u"Netto Tage"_s, u"R_ZahlBedNettoTage"_s, 3),
                  Hinted(DocFieldOf(u"Fälligkeit zum"_s, u"R_FaelligDatum"_s, 10,
                                    HeadDatePick(u"R_FaelligDatum"_s)),
                         calendar)}),
         6},
        {Grouped(u"Sonstiges"_s,
                 {DocFieldOf(u"Fibu-Konto"_s, u"R_FKontoNr"_s, 7),
                  DocFieldOf(u"Erlöskonto"_s, u"R_FibuKonto2"_s, 7),
                  DocFieldOf(u"Eigene Kd-Nr."_s, u"R_EigeneKdNr"_s, 10),
                  Hinted(DocFieldOf(u"Sachbearb."_s, u"R_Betreuer"_s, 0, PickBetreuer), choose),
                  Hinted(DocFieldOf(u"Formular"_s, u"R_PrintFormNo"_s, 6, pickPrintForm), choose),
                  PrintFormNameField(pickPrintForm)}),
         5},
    };
    d.headFooter = DocumentSumsFooter();
    d.firstField = u"R_LiefNr"_s;

    d.gridName = u"GridBest"_s;
    d.columns = {
        {u"S_ArtNr"_s, u"Artikel-Nr."_s, 9, true},
        {u"S_LArtNr"_s, u"Bestell-Nr."_s, 10},
        {u"S_Kurztext"_s, u"Kurztext"_s, 26},
        {u"S_Menge"_s, u"Menge"_s, 7},
        {u"S_MengBez"_s, u"Einheit"_s, 7},
        {u"S_EPreis"_s, u"Einzelpreis"_s, 9},
        {u"S_KostenKonto"_s, u"Kostenart"_s, 7, true},
        {u"S_Mwst"_s, u"Mwst%"_s, 5, true},
        {u"S_MwstBetrag"_s, u"Mwst"_s, 8, true},
        {u"S_Netto"_s, u"Nettobetrag"_s, 9, true},
    };
    // The short text is typed or picked; the position text opens by its label or Ctrl+PgDn.
    d.textColumn = u"-"_s;
    d.lineTextKey = true;
    d.positionMenu = false;
    d.enterNextLineFrom = u"S_EPreis"_s;
    // Double-click actions per column: the quantity opens the stock panel, both supplier-article
    // columns open the supplier-article picker, and the two VAT columns share one picker.
    d.columnActions = {
        {u"S_Menge"_s, showStockPanel},     {u"S_MengBez"_s, PickLineUnit},
        {u"S_Mwst"_s, PickLineVatRate},     {u"S_MwstBetrag"_s, PickLineVatRate},
        {u"S_Kurztext"_s, pickLiefArtikel}, {u"S_LArtNr"_s, pickLiefArtikel},
        {u"S_ArtNr"_s, pickArtikel},        {u"S_KostenKonto"_s, pickKostart},
    };
    // A display-only field on the same row shows the cost type's text for the current line's
    // account, or an empty text for account 0.
    TDocField kostName = SameLine(DocFieldOf({}, u"KostenName"_s));
    kostName.decl.kind = widgets::FieldKind::Display;
    kostName.decl.display = [](Table& lines) {
        const int nr = FieldInt(lines, u"S_KostenKonto"_s);
        return nr == 0 ? QString() : GetKostartText(nr, {});
    };
    d.lineFields = {
        Hinted(DocFieldOf(u"Kostenbezeichnung"_s, u"S_KostenKonto"_s, 6,
                          [](TF_DocEdit& form, QWidget&) {
                              // The picker is offered only while the line accepts commands.
                              if (form.lineTakesCommands())
                                  pickKostart(form);
                          }),
               choose),
        kostName,
    };
    // updateNewObjectButton finds the first button again by its caption kNewObject.
    d.headButtons = {{kNewObject, addObject}, {u"Druck&formular"_s, choosePrintForm}};
    d.helpPage = u"bestellwesen.html"_s;
    d.setup = setup;
    d.createHead = createOrder;
    d.openExisting = openOrder;
    d.finish = finishOrder;
    return d;
}

// Trims the number before handing it to the editor frame, so a number made only of spaces becomes
// empty.
void ShowBestEditForm(const QString& nr) {
    OpenDocumentEditor(BestEditDeclaration(), nr.trimmed());
}
