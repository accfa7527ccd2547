/*
 * A dialog for the active client's company record. One FieldForm, built from a declaration list,
 * edits the Firmen table, with the bank and payment-type tables as lookup lists. Extras are wired
 * onto its pages by hand: a logo box, the standard invoice print-form line, a next-number preview
 * beside each number mask, and cost fields that recompute their sums when left. Closing and
 * printing first post an open edit; a refused post shows its error and keeps the dialog open.
 * Printing, choosing a print form and choosing a logo file are plugged in from outside, which
 * ShowFirmenForm does before it opens the dialog over the three tables.
 */
#include "core/datagui/f_firmen.h"

#include "core/data/clientswitch.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/masterrules/companycosts.h"
#include "core/data/numbers/nrmask.h"
#include "core/data/worktables/printforms.h"
#include "core/datagui/logoimage.h"
#include "core/datagui/moduleopener.h"
#include "core/datagui/tf_selform.h"
#include "core/gui/rightsgate.h"
#include "core/messages/manuals.h"
#include "core/messages/messages.h"
#include "platform/errors.h"
#include "platform/table/table.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dblookupcombobox.h"
#include "platform/widgets/dbnavigator.h"
#include "platform/widgets/fieldform.h"

#include <QDate>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using widgets::FieldDecl;
using widgets::FieldKind;

namespace {

// "Firmendaten": every change of the company record needs its edit right.
constexpr int kFirmenFunction = 34;
// Gates every change to the record: the post button and F10, both logo actions, the print-form
// button, and the checks before the cost sums and the bank copies write to the record.
constexpr FunctionRight kEditRight = EditRightOf(kFirmenFunction);

// Runs an action of the form; its error is shown, an abort stays silent.
bool reportingErrors(const std::function<void()>& action) {
    // Returns true only when the action ran to its end. An Abort returns false silently; any other
    // std::exception is shown, then false is returned. Exceptions not derived from std::exception
    // pass through.
    try {
        action();
        return true;
    } catch (const Abort&) {
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
    return false;
}

// These captions are also the keys for m_fields->page() and showPage(), so renaming one changes
// the lookup as well. The '&' marks the mnemonic.
const QString kGrund = QStringLiteral("&Grunddaten");
const QString kDesign = QStringLiteral("&Formular-Design");
const QString kDiverses = QStringLiteral("Di&verses");
const QString kKosten = QStringLiteral("Basiskosten");

// Passed to the print-form chooser as the form type.
constexpr int kInvoiceFormType = 10000;
// Used to look up the default form when the record stores no form number.
constexpr int kInvoiceKind = 2;

// Each helper fills FieldDecl's members by position, in declaration order, so reordering that
// struct's members would silently shift these values.
FieldDecl edit(const QString& caption, const QString& field, const QString& page, int width = 0) {
    return FieldDecl{caption, field, FieldKind::Edit, page, width, {}, {}, nullptr, {}, {}, {}};
}

// On the line of the field before it (the town beside the postcode).
FieldDecl besideLast(FieldDecl d) {
    d.sameLine = true;
    return d;
}

FieldDecl check(const QString& caption, const QString& field, const QString& page) {
    return FieldDecl{caption, field, FieldKind::CheckBox, page, 0, {}, {}, nullptr, {}, {}, {}};
}

// Always on the design page. declarations() later clears the caption, because a box with the same
// title carries it.
FieldDecl rich(const QString& caption, const QString& field) {
    return FieldDecl{caption, field, FieldKind::RichText, kDesign, 0, {}, {}, nullptr, {}, {}, {}};
}

// The list is kept by address, so its data source must outlive the form. TF_Firmen owns both
// sources and deletes the field form first.
FieldDecl lookup(const QString& caption, const QString& field, widgets::DataSource& list,
                 const QString& key, const QString& text) {
    return FieldDecl{caption, field, FieldKind::LookupCombo, kGrund, 0, {}, {}, &list, key,
                     text,    {}};
}

// The cost fields in the order of the page, with the sum each one feeds.
struct CostField {
    const char* caption;
    const char* field;
    void (*sum)(table::Table&); // nullptr: a read-only sum itself
};

// Order matters: declarations() appends these to the cost page in this order, and the boxes that
// start at F_JahresLohn, F_Miete and F_GesamtKosten split them. Moving an entry across one of
// those boundaries moves it into another box. Leaving F_VWL, for example, runs CalkLohnkosten on
// the Firmen table.
const CostField kCosts[] = {
    {"Lohn/Steuer/SV", "F_JahresLohn", CalkLohnkosten},
    {"VWL", "F_VWL", CalkLohnkosten},
    {"betr. Sozialleistung.", "F_Sozialleistungen", CalkLohnkosten},
    {"Lohnkosten", "F_Lohnkosten", nullptr},
    {"ZVK", "F_ZVK", CalcLohnnebenkosten},
    {"Sozialabgaben", "F_Sozialabgaben", CalcLohnnebenkosten},
    {"freiw. Leistungen", "F_Freileistungen", CalcLohnnebenkosten},
    {"Lohnnebenkosten", "F_LNebenkosten", nullptr},
    {"Mietkosten", "F_Miete", CalcGemeinkosten},
    {"GWG", "F_GWG", CalcGemeinkosten},
    {"Abschreibung", "F_Abschreibung", CalcGemeinkosten},
    {"Versicherungen", "F_Versicherung", CalcGemeinkosten},
    {"Gebühren", "F_Gebuehren", CalcGemeinkosten},
    {"Werbung", "F_Werbung", CalcGemeinkosten},
    {"Kfz-Kosten", "F_KfzKosten", CalcGemeinkosten},
    {"Reisekosten", "F_Reisekosten", CalcGemeinkosten},
    {"Fremdkosten", "F_Fremdkosten", CalcGemeinkosten},
    {"Steuerberatung", "F_Steuerberatung", CalcGemeinkosten},
    {"Bewirtung", "F_Bewirtung", CalcGemeinkosten},
    {"Reparaturen", "F_Reparaturen", CalcGemeinkosten},
    {"Verbrauchsmaterial", "F_Verbrauchsmat", CalcGemeinkosten},
    {"Porto/Telefon", "F_PortoTelefon", CalcGemeinkosten},
    {"Steuern", "F_Steuern", CalcGemeinkosten},
    {"Zinsen", "F_Zinsen", CalcGemeinkosten},
    {"Gehälter", "F_Gehaelter", CalcGemeinkosten},
    {"Sonstige Kosten", "F_SonstigeKosten", CalcGemeinkosten},
    {"Gemeinkosten", "F_Gemeinkosten", nullptr},
    {"Gesamtkosten", "F_GesamtKosten", nullptr},
    {"Jahresstunden", "F_StundenproJahr", CalcAll},
};

// The number ranges: caption of the counter, counter, mask, caption of the mask.
const char* const kCounters[][4] = {
    {"Nächste &Lieferscheinnummer", "F_NextNr04", "F_FormatNr04", "Lieferschein"},
    {"Nächste &Angebotsnummer", "F_NextNr02", "F_FormatNr02", "Angebot"},
    {"Nächste A&uftragsnummer", "F_NextNr03", "F_FormatNr03", "Auftrag"},
    {"Nächste &Rechnungsnummer", "F_NextNrRg", "F_FormatNrRg", "Rechnung"},
    {"Nächste Gut&schriftnummer", "F_NextNr06", "F_FormatNr06", "Gutschrift"},
    {"Nächste Eingangsrechnung", "F_NextNr05", "F_FormatNr05", "Eingangsrechnung"},
    {"Nächste Bestellung", "F_NextNr07", "F_FormatNr07", "Bestellung"},
};

// A counter as its field shows it; what cannot be read counts as 0, as an
// empty counter does when a number is drawn.
qint64 counterOfText(QString text) {
    // Dots and spaces are removed first, so "1.234" and "1 234" both give 1234. "12a" and an empty
    // text give 0.
    text.remove(u'.').remove(u' ');
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? value : 0;
}

// Builds the whole field list: the page of each field, then the box of each field, which depends
// on its position in the list.
QList<FieldDecl> declarations(widgets::DataSource& banken, widgets::DataSource& zahlarten) {
    QList<FieldDecl> d = {
        edit(QStringLiteral("Mandanten-Name"), QStringLiteral("F_NameIntern"), kGrund),
        edit(QStringLiteral("Name &1"), QStringLiteral("F_Name1"), kGrund),
        edit(QStringLiteral("Name &2"), QStringLiteral("F_Name2"), kGrund),
        edit(QStringLiteral("Name &3"), QStringLiteral("F_Name3"), kGrund),
        edit(QStringLiteral("&Telefon"), QStringLiteral("F_Telefon1"), kGrund, 22),
        edit(QStringLiteral("Hand&y"), QStringLiteral("F_Handy"), kGrund, 22),
        edit(QStringLiteral("Fa&x"), QStringLiteral("F_Fax"), kGrund, 22),
        edit(QStringLiteral("&E-Mail"), QStringLiteral("F_Email"), kGrund),
        edit(QStringLiteral("Stra&ße"), QStringLiteral("F_Strasse"), kGrund),
        edit(QStringLiteral("&Plz/Ort"), QStringLiteral("F_Plz"), kGrund, 6),
        besideLast(edit(QString(), QStringLiteral("F_Ort"), kGrund)),
        edit(QStringLiteral("&Internet"), QStringLiteral("F_Internet"), kGrund),
        lookup(QStringLiteral("&Bankname"), QStringLiteral("F_BankName"), banken,
               QStringLiteral("BankName"), QStringLiteral("BankName")),
        lookup(QStringLiteral("BL&Z"), QStringLiteral("F_Blz"), banken, QStringLiteral("BankBLZ"),
               QStringLiteral("BankBLZ")),
        edit(QStringLiteral("&Konto-Nr"), QStringLiteral("F_KontoNr"), kGrund, 12),
        lookup(QStringLiteral("Zahla&rt"), QStringLiteral("F_Zahlart"), zahlarten,
               QStringLiteral("ZA_ID"), QStringLiteral("ZA_Text")),
        check(QStringLiteral("OP-&Übergabe"), QStringLiteral("F_AutoSichernOP"), kGrund),
        check(QStringLiteral("Kontro&llberichtserstellung"),
              QStringLiteral("F_AutoSichernKontroll"), kGrund),
        check(QStringLiteral("Datenablage"), QStringLiteral("F_AutoSichernAblage"), kGrund),
        check(QStringLiteral("Rechnungserstellung"), QStringLiteral("F_AutoSichernRechErst"),
              kGrund),
        check(QStringLiteral("Rechnungsdruck"), QStringLiteral("F_AutoSichernRechDruck"), kGrund),
        check(QStringLiteral("Tageslistenerstellung"), QStringLiteral("F_AutosichernTglErstell"),
              kGrund),
        check(QStringLiteral("Zeiterfassung erzeugt Kosteneinträge"),
              QStringLiteral("F_KostenausZeiterfass"), kGrund),

        edit(QStringLiteral("&Rechnungen"), QStringLiteral("F_AbsenderZeileRg"), kDesign),
        edit(QStringLiteral("&Kontrolldrucke"), QStringLiteral("F_AbsenderZeileKA"), kDesign),
        edit(QStringLiteral("Mahn&ungen"), QStringLiteral("F_AbsenderZeileMahn"), kDesign),
        rich(QStringLiteral("Kopfzeile Listen"), QStringLiteral("F_REListenkopf")),
        rich(QStringLiteral("Kopfzeile Faktura/Berichte"), QStringLiteral("F_REBriefkopf")),
        rich(QStringLiteral("Fußzeile Faktura"), QStringLiteral("F_REBrieffussRg")),
        rich(QStringLiteral("Fußzeile Berichte"), QStringLiteral("F_REBrieffussKA")),

        edit(QStringLiteral("1. Pos-Nr. für autom. Rechnungen"), QStringLiteral("F_ErstePosNo"),
             kDiverses, 8),
        edit(QStringLiteral("Pause beim Rechnungsdruck (Sekunden)"), QStringLiteral("F_Printwait"),
             kDiverses, 5),
        edit(QStringLiteral("Artikel-Preisaufschlag in %"), QStringLiteral("F_Aufschlag1"),
             kDiverses, 8),
    };
    // Each minimum number is an edit of width 8 on the Diverses page, placed after the three
    // Diverses fields above.
    const char* const minimums[][2] = {
        {"&Kunden", "F_MinNrKunden"},        {"Art&ikel", "F_MinNrArtikel"},
        {"T&ätigkeiten", "F_MinNrTaetig"},   {"&Personal", "F_MinNrPersonal"},
        {"&Objekte", "F_MinNrObjekt"},       {"&Touren", "F_MinNrTour"},
        {"Lief&eranten", "F_MinNrProjekt"},  {"&Kostenarten", "F_MinNrKostart"},
        {"Not&dienste", "F_MinNrNotdienst"}, {"Adre&ssen", "F_MinNrAdress"},
    };
    for (const auto& m : minimums)
        d.append(edit(QString::fromUtf8(m[0]), QString::fromLatin1(m[1]), kDiverses, 8));
    // All counters come first and all masks after them. The box list starts "Nummernkreise" at
    // F_NextNr04 and "Nummernformatierung" at F_FormatNr04, so each box holds all seven of its
    // kind only while F_NextNr04 stays first in kCounters.
    for (const auto& c : kCounters)
        d.append(edit(QString::fromUtf8(c[0]), QString::fromLatin1(c[1]), kDiverses, 10));
    for (const auto& c : kCounters) {
        d.append(edit(QString::fromUtf8(c[3]), QString::fromLatin1(c[2]), kDiverses, 16));
        // The mask editor shows the placeholder hint.
        d.last().hint = NrMaskPlaceholderHint();
    }
    for (const CostField& c : kCosts) {
        d.append(edit(QString::fromUtf8(c.caption), QString::fromLatin1(c.field), kKosten, 14));
        // An entry without a sum function is itself a sum, so its editor is read-only.
        d.last().readOnly = !c.sum; // the sums are computed, never typed
    }
    // The boxes of the pages: the first field of each box and its title; a
    // box runs up to the next entry.
    const struct {
        const char* firstField;
        const char* title; // empty: the lines that follow stand outside a box
    } boxes[] = {
        {"F_Strasse", "Adressdaten"},
        {"F_BankName", "Bankverbindung"},
        {"F_AutoSichernOP", "Automatische Datensicherung vor :"},
        {"F_KostenausZeiterfass", ""},
        {"F_AbsenderZeileRg", "Absender&zeilen"},
        {"F_REListenkopf", "Kopfzeile Listen"},
        {"F_REBriefkopf", "Kopfzeile Faktura/Berichte"},
        {"F_REBrieffussRg", "Fußzeile Faktura"},
        {"F_REBrieffussKA", "Fußzeile Berichte"},
        {"F_ErstePosNo", ""},
        {"F_MinNrKunden", "Basis-Nummern"},
        {"F_NextNr04", "Nummernkreise"},
        {"F_FormatNr04", "Nummernformatierung"},
        {"F_JahresLohn", "Lohngebundene Kosten"},
        {"F_Miete", "Nicht lohngebundene Kosten"},
        {"F_GesamtKosten", ""},
    };
    // Carries over from field to field: each declaration takes the title of the last box entry it
    // has passed. For example, F_Telefon1 comes before F_Strasse and gets no box, F_Ort and
    // F_Internet fall into "Adressdaten", and F_KontoNr and F_Zahlart fall into "Bankverbindung".
    // A firstField missing from the list leaves the previous box running on.
    QString group;
    for (FieldDecl& decl : d) {
        // Scans every box entry for each field. Both lists are short.
        for (const auto& b : boxes)
            if (decl.field == QLatin1String(b.firstField))
                group = QString::fromUtf8(b.title);
        decl.group = group;
        // A rich text's box carries its caption.
        if (decl.kind == FieldKind::RichText)
            decl.caption.clear();
    }
    return d;
}

} // namespace

// The dialog owns the three data sources. The bank table is also kept directly for the locate
// calls in the bank handlers; the payment types are reached only through their data source.
TF_Firmen::TF_Firmen(table::Table& firmen, table::Table& banken, table::Table& zahlarten,
                     QWidget* parent)
    : QDialog(parent), m_firmen(firmen), m_banken(banken),
      m_source(std::make_unique<widgets::DataSource>(firmen)),
      m_bankSource(std::make_unique<widgets::DataSource>(banken)),
      m_zahlartSource(std::make_unique<widgets::DataSource>(zahlarten)) {
    setObjectName(QStringLiteral("TF_Firmen"));
    setWindowTitle(QStringLiteral("Firmendaten"));
    resize(960, 640);
    auto* layout = new QVBoxLayout(this);
    m_navigator = new widgets::DbNavigator(*m_source, this);
    // Only Edit and Refresh stay visible; records are never added, deleted or moved between from
    // here.
    for (int b = 0; b < widgets::DbNavigator::ButtonCount; ++b)
        m_navigator->setButtonVisible(widgets::DbNavigator::Button(b),
                                      b == widgets::DbNavigator::Edit ||
                                          b == widgets::DbNavigator::Refresh);
    m_navigator->button(widgets::DbNavigator::Edit)->setToolTip(QStringLiteral("Bearbeiten"));
    // Without the edit right the pages are read-only and editing is refused.
    RightsGate::of(*this).dataSource(*m_source, kFirmenFunction, m_navigator);
    m_navigator->button(widgets::DbNavigator::Refresh)
        ->setToolTip(QStringLiteral("Daten aktualisieren"));
    auto* top = new QHBoxLayout;
    top->addWidget(m_navigator);
    layout->addLayout(top);
    // Built before every build* call below, since each of them places widgets on its pages.
    m_fields =
        new widgets::FieldForm(*m_source, declarations(*m_bankSource, *m_zahlartSource), this);
    layout->addWidget(m_fields, 1);
    // Creates the buttons named "topButton". The loop below then puts them right of the stretch in
    // the top line. The bottom print line is added after the field form, so it sits below it.
    buildButtons();
    top->addStretch();
    for (auto* b : findChildren<QPushButton*>(QStringLiteral("topButton")))
        top->addWidget(b);
    buildLogoBox();
    buildPrintFormLine();
    buildNumberPreviews();
    connectCostFields();
    // The client's name stands in the main window's title line.
    if (auto* nameIntern = m_fields->editorAs<QLineEdit>(QStringLiteral("F_NameIntern")))
        connect(nameIntern, &QLineEdit::editingFinished, this, [this] {
            // Compares the value of the record, not the editor's text. The main title is refreshed
            // only when that value differs from the one last seen, which FormShow sets.
            const QString shown = m_firmen.value(QStringLiteral("F_NameIntern")).toString();
            if (shown != m_titleName) {
                m_titleName = shown;
                RefreshMainTitle();
            }
        });
    // QComboBox::activated fires only on a choice by the user, so the copy into the other field
    // does not trigger the other handler in turn.
    if (auto* name = m_fields->editorAs<widgets::DbLookupComboBox>(QStringLiteral("F_BankName")))
        connect(name, &QComboBox::activated, this, [this] { bankNameChosen(); });
    if (auto* blz = m_fields->editorAs<widgets::DbLookupComboBox>(QStringLiteral("F_Blz")))
        connect(blz, &QComboBox::activated, this, [this] { bankBlzChosen(); });
    // A note under the cost fields, parented to the cost page.
    auto* hoursHint = new QLabel(
        QStringLiteral("Jahresstunden: (Jährliche Arbeitsstunden aller produktiven Mitarbeiter)"),
        m_fields->page(kKosten));
    auto* costs = static_cast<QVBoxLayout*>(m_fields->page(kKosten)->layout());
    // Inserted before the page layout's last item. The static_cast assumes that layout is a
    // QVBoxLayout.
    costs->insertWidget(costs->count() - 1, hoursHint);
    m_fields->showPage(kGrund);
}

// TF_Firmen's own members are destroyed before QDialog's destructor deletes its child widgets.
// Without these deletes, the data sources would die while the widgets bound to them still exist.
TF_Firmen::~TF_Firmen() {
    // The widgets are bound to the data sources: they go first.
    delete m_fields;
    delete m_navigator;
}

void TF_Firmen::buildButtons() {
    RightsGate& gate = RightsGate::of(*this);
    auto* post = new QPushButton(QStringLiteral("Überneh&men"), this);
    post->setObjectName(QStringLiteral("topButton"));
    // Posting needs the edit right, both by button and by F10.
    gate.button(
        post, kEditRight, [this] { this->post(); }, RightsGate::Absent::Grey);
    gate.key(
        QKeySequence(Qt::Key_F10), kEditRight, [this] { this->post(); }, u"F10"_s);
    // Cancel and Alt+Backspace discard an open edit and check no right.
    auto* cancel = new QPushButton(QStringLiteral("&Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("topButton"));
    // Keeps Enter from pressing Cancel.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, [this] { this->cancel(); });
    auto* altBack = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Backspace), this);
    connect(altBack, &QShortcut::activated, this, [this] { this->cancel(); });
    auto* info = new QPushButton(QStringLiteral("&?Info?"), this);
    info->setObjectName(QStringLiteral("topButton"));
    connect(info, &QPushButton::clicked, this,
            [] { ShowHandbuchPage(QStringLiteral("Firmendaten.html")); });

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    m_print = new QPushButton(QStringLiteral("Dru&cken"), this);
    m_preview = new QPushButton(QStringLiteral("Vorsc&hau"), this);
    m_print->setObjectName(QStringLiteral("btnPrint"));
    m_preview->setObjectName(QStringLiteral("btnPreview"));
    // The print and preview buttons stay disabled, with a tooltip saying why, until setPrinter
    // supplies a printer.
    for (QPushButton* b : {m_print, m_preview}) {
        b->setAutoDefault(false);
        b->setEnabled(false);
        b->setToolTip(QStringLiteral("Der Druck der Firmendaten braucht das Druckmodul."));
        bottom->addWidget(b);
    }
    // Printing needs the print right of the Firmendaten function.
    gate.button(m_print, PrintRightOf(kFirmenFunction), [this] { btnPrintClick(false); });
    connect(m_preview, &QPushButton::clicked, this, [this] { btnPrintClick(true); });
    // The dialog's layout is the QVBoxLayout made in the constructor, so the bottom line goes
    // below the field form.
    static_cast<QVBoxLayout*>(layout())->addLayout(bottom);
}

void TF_Firmen::buildLogoBox() {
    auto* box = new QGroupBox(QStringLiteral("Firmenlogo"), m_fields->page(kDiverses));
    auto* boxLayout = new QVBoxLayout(box);
    m_logo = new QLabel(box);
    m_logo->setObjectName(QStringLiteral("Logo"));
    m_logo->setMinimumSize(160, 90);
    m_logo->setAlignment(Qt::AlignCenter);
    m_logo->setFrameShape(QFrame::StyledPanel);
    // The logo's menu is built on each right-click and offers load, delete, info and "Abbruch".
    m_logo->setContextMenuPolicy(Qt::CustomContextMenu);
    // Loading and deleting the logo post the record: the edit right.
    m_loadLogo = new QAction(QStringLiteral("Bild laden"), this);
    m_clearLogo = new QAction(QStringLiteral("Bild löschen"), this);
    RightsGate::of(*this).action(m_loadLogo, kEditRight, [this] { Load1Click(); });
    RightsGate::of(*this).action(m_clearLogo, kEditRight, [this] { Clear1Click(); });
    connect(m_logo, &QLabel::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(m_loadLogo);
        menu.addAction(m_clearLogo);
        // Info only reads the logo, so it needs no right.
        menu.addAction(QStringLiteral("Info"), this, [this] { Info1Click(); });
        menu.addSeparator();
        // An action with no handler: choosing it only closes the menu.
        menu.addAction(QStringLiteral("Abbruch"));
        menu.exec(m_logo->mapToGlobal(at));
    });
    boxLayout->addWidget(m_logo);
    // After the minimum numbers, before the number ranges.
    auto* page = static_cast<QVBoxLayout*>(m_fields->page(kDiverses)->layout());
    // Placed one after the "Basis-Nummern" box. If that box is not in this layout, indexOf gives
    // -1 and the logo box goes to index 0, the top of the page.
    page->insertWidget(page->indexOf(m_fields->group(QStringLiteral("Basis-Nummern"))) + 1, box);
}

void TF_Firmen::buildPrintFormLine() {
    auto* line = new QHBoxLayout;
    m_selectForm = new QPushButton(QStringLiteral("Standard-Rechnungs&druckformular"),
                                   m_fields->page(kDiverses));
    // Stays disabled until setPrintFormChooser supplies a chooser.
    m_selectForm->setEnabled(false);
    RightsGate::of(*this).button(
        m_selectForm, kEditRight, [this] { btnSelectFormClick(); }, RightsGate::Absent::Grey);
    m_printFormName = new QLineEdit(m_fields->page(kDiverses));
    m_printFormName->setReadOnly(true);
    // A display of the chosen form's comment only; it takes no input or focus.
    m_printFormName->setFocusPolicy(Qt::NoFocus);
    line->addWidget(m_selectForm);
    line->addWidget(m_printFormName, 1);
    auto* page = static_cast<QVBoxLayout*>(m_fields->page(kDiverses)->layout());
    // Inserted before the page layout's last item.
    page->insertLayout(page->count() - 1, line);
}

// Beside each mask the number it gives next, from what the two fields show
// (typed or stored), at today's date; so the result is seen before a document.
void TF_Firmen::buildNumberPreviews() {
    for (const auto& c : kCounters) {
        const QString maskField = QString::fromLatin1(c[2]);
        auto* mask = m_fields->editorAs<QLineEdit>(maskField);
        auto* counter = m_fields->editorAs<QLineEdit>(QString::fromLatin1(c[1]));
        // A mask whose parent layout is not a QFormLayout, or whose counter editor is missing,
        // gets no preview.
        auto* form = mask ? qobject_cast<QFormLayout*>(mask->parentWidget()->layout()) : nullptr;
        if (!form || !counter)
            continue;
        int row = -1;
        QFormLayout::ItemRole role{};
        form->getWidgetPosition(mask, &row, &role);
        if (row < 0)
            continue;
        auto* preview = new QLabel(mask->parentWidget());
        preview->setObjectName(u"lbNext_"_s + maskField);
        preview->setToolTip(NrMaskPlaceholderHint());
        preview->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // The mask leaves its form row and comes back in a line with its preview. The row's
        // caption stays as it was.
        form->removeWidget(mask);
        auto* line = new QHBoxLayout;
        line->addWidget(mask);
        line->addWidget(preview, 1);
        form->setLayout(row, QFormLayout::FieldRole, line);
        // Keyed by the mask's field name for numberPreview().
        m_numberPreviews.insert(maskField, preview);
        // Rebuilt from both editors' current text on every change. For example, a counter showing
        // "1.234" is passed as 1234. The connections use the preview as their context, so they end
        // when the preview is destroyed.
        const auto show = [mask, counter, preview] {
            preview->setText(NextNumberPreview(mask->text(), counterOfText(counter->text()),
                                               QDate::currentDate()));
        };
        connect(mask, &QLineEdit::textChanged, preview, show);
        connect(counter, &QLineEdit::textChanged, preview, show);
        // Fills the preview once at once, before any edit.
        show();
    }
}

// Returns nullptr for a mask field that got no preview.
QLabel* TF_Firmen::numberPreview(const QString& maskField) const {
    return m_numberPreviews.value(maskField);
}

void TF_Firmen::connectCostFields() {
    for (const CostField& c : kCosts) {
        auto* editor = m_fields->editorAs<QLineEdit>(QString::fromLatin1(c.field));
        if (!editor)
            continue;
        if (!c.sum)
            continue; // declared read-only
        // editingFinished fires on Enter or when the field loses focus. The recomputed sums are
        // written to the record.
        connect(editor, &QLineEdit::editingFinished, this, [this, sum = c.sum] {
            // Leaving a field posts the sums: not for who may only look.
            if (!Holds(kEditRight))
                return;
            try {
                sum(m_firmen);
            } catch (const std::exception& e) {
                ShowError(QString::fromUtf8(e.what()));
            }
        });
    }
}

// An empty chooser disables the button again.
void TF_Firmen::setPrintFormChooser(PrintFormChooser chooser) {
    m_chooser = std::move(chooser);
    m_selectForm->setEnabled(bool(m_chooser));
}

// Takes the printer by value. An empty printer disables both buttons and puts the "needs the print
// module" tooltip back.
void TF_Firmen::setPrinter(Printer printer) {
    m_printer = std::move(printer);
    for (QPushButton* b : {m_print, m_preview}) {
        b->setEnabled(bool(m_printer));
        b->setToolTip(m_printer
                          ? QString()
                          : QStringLiteral("Der Druck der Firmendaten braucht das Druckmodul."));
    }
}

void TF_Firmen::btnPrintClick(bool preview) {
    if (!m_printer)
        return;
    // Posts first, so the printer reads the stored record. A refused post shows its error and
    // nothing is printed.
    if (postShowingError())
        reportingErrors([&] { m_printer(this, preview); });
}

// Runs on every show, so the title baseline, the logo and the form name follow the current record
// each time the dialog appears.
void TF_Firmen::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TF_Firmen::FormShow() {
    // The baseline that the F_NameIntern editingFinished handler compares against.
    m_titleName = m_firmen.value(QStringLiteral("F_NameIntern")).toString();
    showLogo();
    showPrintFormName();
}

void TF_Firmen::showLogo() {
    const table::Field* field = m_firmen.findField(QStringLiteral("F_Logo"));
    // A missing field, a null value and undecodable bytes all clear the label.
    const QImage image = field && !field->isNull() ? DecodeLogo(field->asBytes()) : QImage();
    if (image.isNull()) {
        m_logo->clear();
        return;
    }
    // Scaled to the label's size at this moment; a later resize does not rescale the picture.
    m_logo->setPixmap(QPixmap::fromImage(image).scaled(m_logo->size(), Qt::KeepAspectRatio,
                                                       Qt::SmoothTransformation));
}

void TF_Firmen::showPrintFormName() {
    // findField may return nullptr; the form number then counts as 0.
    const int id = GetFieldIntOrDefault(m_firmen.findField(QStringLiteral("F_PrintFormNo")), 0);
    m_printFormName->setText(GetPrintFormComment(id));
}

void TF_Firmen::btnSelectFormClick() {
    if (!m_chooser || !CheckFunctionRight(kEditRight))
        return;
    const table::Field& stored = m_firmen.field(QStringLiteral("F_PrintFormNo"));
    // With no form stored, the default form of the invoice kind counts as current.
    const int current = stored.isNull() ? DefaultPrintFormOfKind(kInvoiceKind) : stored.asInteger();
    const int chosen = m_chooser(kInvoiceFormType, current);
    // A result of 0 counts as nothing chosen. If no form is stored and the user picks the default,
    // nothing is written and the field stays null.
    if (chosen == 0 || chosen == current)
        return;
    // The choice is only written into the edit; it is stored on the next post or when the dialog
    // closes. This differs from the logo, which is posted at once.
    EnsureEditOrInsert(m_firmen);
    m_firmen[QStringLiteral("F_PrintFormNo")] = chosen;
    m_printFormName->setText(GetPrintFormComment(chosen));
}

void TF_Firmen::Load1Click() {
    if (!m_logoChooser || !CheckFunctionRight(kEditRight))
        return;
    // An empty path, as from a cancelled file dialog, leaves the record unchanged.
    const QString path = m_logoChooser();
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowError(QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(path));
        return;
    }
    // The file's bytes are stored as they are. If they do not decode, showLogo then shows an empty
    // box.
    const QByteArray content = file.readAll();
    EnsureEditOrInsert(m_firmen);
    m_firmen[QStringLiteral("F_Logo")] = content;
    // Posts at once, together with any other pending edit of the record.
    m_firmen.post();
    showLogo();
}

void TF_Firmen::Clear1Click() {
    if (!CheckFunctionRight(kEditRight))
        return;
    // The question appears just below the logo's box.
    const QWidget* box = m_logo->parentWidget();
    // The question's position is in the dialog's frame coordinates. For example, with the dialog
    // at (100, 200) and the box at (20, 300) inside it, 120 pixels high, it appears at (70, 684).
    const QPoint boxAt = box->mapTo(this, QPoint(0, 0));
    if (!AskYesNoAt(QStringLiteral("Soll die Grafik wirklich gelöscht werden?"),
                    x() + boxAt.x() - 50, y() + boxAt.y() + box->height() + 64))
        return;
    EnsureEditOrInsert(m_firmen);
    // Clears the field and posts at once, like loading a logo does.
    m_firmen.field(QStringLiteral("F_Logo")).clear();
    m_firmen.post();
    m_logo->clear();
}

void TF_Firmen::Info1Click() {
    const table::Field* field = m_firmen.findField(QStringLiteral("F_Logo"));
    const QImage image = field && !field->isNull() ? DecodeLogo(field->asBytes()) : QImage();
    if (image.isNull()) {
        ShowInfo(QStringLiteral("Kein Bild geladen!"));
        return;
    }
    // Shows the decoded image's size in pixels.
    ShowInfo(QStringLiteral("Breite : %1\rHöhe  : %2").arg(image.width()).arg(image.height()));
}

void TF_Firmen::post() {
    // Does nothing when no edit is open.
    if (m_firmen.isEditing())
        m_firmen.post();
}

void TF_Firmen::cancel() {
    if (m_firmen.isEditing())
        m_firmen.cancel();
}

void TF_Firmen::bankNameChosen() {
    if (!Holds(kEditRight))
        return;
    // Finds the bank row by the name now in the record. If no row has that name, nothing is
    // copied.
    if (!m_banken.locate({QStringLiteral("BankName")},
                         {m_firmen.value(QStringLiteral("F_BankName"))}))
        return;
    // Copies the code of the bank row just found into the record.
    CopyBankBlzToFirma(m_firmen, m_banken);
    // The other list shows the bank's code at once, not only after the post.
    m_source->notifyRecordChanged();
}

void TF_Firmen::bankBlzChosen() {
    if (!Holds(kEditRight))
        return;
    // The same as for the name, the other way round: the row is found by its code and its name is
    // copied.
    if (!m_banken.locate({QStringLiteral("BankBLZ")}, {m_firmen.value(QStringLiteral("F_Blz"))}))
        return;
    CopyBankNameToFirma(m_firmen, m_banken);
    m_source->notifyRecordChanged();
}

// reject() calls done() too, so Escape and the title-bar close also post and do not discard what
// was typed.
void TF_Firmen::done(int result) {
    // Closing keeps what was typed: an open edit is posted. A refused post
    // keeps the form open with the change pending.
    if (postShowingError())
        QDialog::done(result);
}

// True when there was nothing to post or the post succeeded.
bool TF_Firmen::postShowingError() {
    return reportingErrors([this] { post(); });
}

namespace {

// One printer shared by all company forms, set through SetFirmenPrinter.
TF_Firmen::Printer& firmenPrinter() {
    static TF_Firmen::Printer printer;
    return printer;
}

} // namespace

// Returns the previous printer so the caller can put it back. Each form takes a copy when it is
// built, so a change reaches only forms built afterwards.
TF_Firmen::Printer SetFirmenPrinter(TF_Firmen::Printer printer) {
    TF_Firmen::Printer previous = std::move(firmenPrinter());
    firmenPrinter() = std::move(printer);
    return previous;
}

void ShowFirmenForm(TDataModule1& dm, QWidget* mainWindow) {
    ModuleForm module;
    // Captures dm by reference, so the data module must outlive every form this build makes.
    module.build = [&dm, mainWindow]() -> std::unique_ptr<QDialog> {
        auto form = std::make_unique<TF_Firmen>(dm.TabFirmen(), dm.TabBanken(), dm.TabZahlart(),
                                                mainWindow);
        form->resize(960, 640);
        TF_Firmen* f = form.get();
        // QFileDialog returns an empty string on cancel, which Load1Click treats as nothing
        // chosen.
        form->setLogoFileChooser([f] {
            return QFileDialog::getOpenFileName(
                f, QStringLiteral("Firmenlogo auswählen"), QString(),
                QStringLiteral("Alle Dateien (*.gif *.jpg *.jpeg *.bmp *.ico *.emf *.wmf);;"
                               "CompuServe GIF Bild (*.gif);;JPEG Bilddatei (*.jpg);;"
                               "JPEG Bilddatei (*.jpeg);;Bitmaps (*.bmp);;Symbole (*.ico);;"
                               "Erweiterte Metadateien (*.emf);;Metadateien (*.wmf)"));
        });
        form->setPrintFormChooser([f](int formType, int currentId) {
            // The chooser opens offset from the form's position: 100 pixels right and 140 pixels
            // down.
            return ChoosePrintForm(formType, currentId, f->x() + 100, f->y() + 140);
        });
        form->setPrinter(firmenPrinter());
        // Placed with its left edge aligned to the main window's and its top at the main window's
        // bottom edge.
        if (mainWindow)
            form->move(mainWindow->x(), mainWindow->y() + mainWindow->height());
        return form;
    };
    // Opened over the Firmen, Banken and Zahlart tables, which the form reads.
    OpenModuleOn(dm, {&dm.TabFirmen(), &dm.TabBanken(), &dm.TabZahlart()}, module);
}
