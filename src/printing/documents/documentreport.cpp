/*
 * Adapts a report definition to one document print form before its run. PrintDocument finds the
 * form and its per-type state, and its prepare step calls PrepareDocumentReport. That call reads
 * the head once on a cursor of its own, points the head and lines datasets at the tables
 * RgPrintSource selects, and attaches named hooks to bands and controls. The hooks hold the form
 * and the shared DocumentPrintState by reference: the detail band hook records the current line
 * kind there, and the column and carry-over hooks read it. The state is reset at each preparation
 * and again at every pass. VAT rates are resolved once before the run, and rates implied by the
 * stored lines take precedence over the rate table.
 */
#include "printing/documents/documentreport.h"

#include "commercial/documents/documentsums.h"
#include "commercial/documents/linetext.h"
#include "commercial/documents/positionnumbers.h"
#include "commercial/documents/storedvatrates.h"
#include "commercial/documents/textplaceholders.h"
#include "commercial/documents/vatrates.h"
#include "commercial/invoicing/raliste.h"
#include "core/data/worktables/reportsource.h"
#include "core/settings/regionalsettings.h"
#include "core/settings/settingsfiles.h"
#include "core/values/atsigns.h"
#include "core/values/datetimevalue.h"
#include "core/values/money.h"
#include "platform/errors.h"
#include "platform/report/displaymask.h"
#include "platform/report/report.h"
#include "platform/report/runcontext.h"
#include "platform/richtext/rtf.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "printing/companylogo.h"
#include "printing/documents/supplydate.h"

#include <QHash>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

// Dataset names inside the report definition, not table names; PrepareDocumentReport sets the
// tables behind the head and lines datasets per form and RgPrintSource.
const QString kHead = u"TabRgKopf"_s;
const QString kLines = u"TabRgSatz"_s;
const QString kObject = u"TabObjekt"_s;
// The line text with its "@" markers blanked, what S_Bezeichnung prints.
const QString kPrintedText = u"S_TextDruck"_s;

// Process-wide callback that decides whether copy marks are on; it stays empty until
// SetKopieVermerkSource installs one, and KopieVermerkOn reads an empty callback as off.
std::function<bool()>& kopieVermerkSource() {
    static std::function<bool()> source;
    return source;
}

// The index, when given, is set before open(); the caller owns the cursor through the unique_ptr
// and it closes when that goes out of scope.
std::unique_ptr<table::Table> openReadOnly(const QString& alias, const QString& tableName,
                                           const QString& index = {}) {
    auto t = std::make_unique<table::Table>(table::aliases::database(alias), tableName);
    t->setReadOnly(true);
    if (!index.isEmpty())
        t->setIndexName(index);
    t->open();
    return t;
}

// A null value maps to EmptyDate, so callers compare against EmptyDate rather than test for an
// invalid date.
TDateTime dateOf(const QVariant& value) {
    return value.isNull() ? EmptyDate : DateTimeOfDate(value.toDate());
}

// A field missing from the table reads as EmptyDate, the same as a null one.
TDateTime dateField(table::Table& t, const QString& name) {
    const table::Field* f = t.findField(name);
    return f ? dateOf(f->value()) : EmptyDate;
}

TDateTime today() {
    return DateTimeOfDate(QDate::currentDate());
}

// The head's values the preparation needs before the run.
struct HeadFacts {
    TDateTime datumDruck = EmptyDate;
    TDateTime datumErstell = EmptyDate;
    // Read from R_Drucke; the copy marks show only while it is above 0.
    int drucke = 0;
    QString nr;
    // Used with nr to look up the delivery notes this invoice bills.
    int objektNr = 0;
    QString zeitraum; // the period text; empty when the head has none
    // Net and VAT per VAT code, as the last recalculation stored them.
    std::array<double, 3> nets{};
    std::array<double, 3> vats{};
};

// A missing or null field reads as an empty string; a present one is trimmed.
QString textField(table::Table& t, const QString& name) {
    const table::Field* f = t.findField(name);
    return f && !f->isNull() ? f->asString().trimmed() : QString();
}

// A missing or null field reads as 0.
double amountField(table::Table& t, const QString& name) {
    const table::Field* f = t.findField(name);
    return f && !f->isNull() ? f->asFloat() : 0.0;
}

// Locates the head on a cursor of its own; nothing when it is missing.
std::optional<HeadFacts> readHead(const QString& alias, const QString& tableName, int id) {
    // A fresh cursor, so the report's own head dataset is left untouched by this lookup.
    auto head = openReadOnly(alias, tableName);
    // A missing id yields nullopt, which PrepareDocumentReport turns into false before it changes
    // the report definition.
    if (!head->findKey({id}))
        return std::nullopt;
    HeadFacts facts;
    facts.datumDruck = dateField(*head, u"R_DatumDruck"_s);
    facts.datumErstell = dateField(*head, u"R_DatumErstell"_s);
    if (const table::Field* drucke = head->findField(u"R_Drucke"_s))
        facts.drucke = drucke->isNull() ? 0 : drucke->asInteger();
    facts.nr = textField(*head, u"R_Nr"_s);
    if (const table::Field* objekt = head->findField(u"R_ObjektNr"_s))
        facts.objektNr = objekt->isNull() ? 0 : objekt->asInteger();
    facts.zeitraum = textField(*head, u"R_ZeitraumTxt"_s);
    // Code n reads the fields R_Netto<n> and R_Mwst<n>; for example, code 1 reads R_Netto1 and
    // R_Mwst1.
    for (size_t code = 0; code < 3; ++code) {
        facts.nets[code] = amountField(*head, u"R_Netto"_s + QString::number(code));
        facts.vats[code] = amountField(*head, u"R_Mwst"_s + QString::number(code));
    }
    return facts;
}

// Ranges the lines on S_IRef from id to id; true when at least one line refers to the head.
bool hasLines(const QString& alias, const QString& tableName, int id) {
    auto lines = openReadOnly(alias, tableName, u"S_IRef"_s);
    lines->setRange({id}, {id});
    return !lines->isEmpty();
}

// The rate rows always come from the LumoDB alias, whatever database the report reads.
std::vector<TVatRateRow> vatRateRows() {
    return ReadStoredVatRateRows(*table::aliases::database(u"LumoDB"_s));
}

// Controls the layout lacks are skipped silently.
void setCaption(report::Report& rep, const QString& name, const QString& caption) {
    if (report::Component* c = rep.find(name))
        c->caption = caption;
}

// The rates of VAT codes 0, 1 and 2 as the form reads them for the head.
std::array<double, 3> formVatRates(const DocumentForm& form, const HeadFacts& head) {
    // None gives all-zero rates. AtDocumentDate leaves the choice of date to DocumentVatDate.
    // DefaultAndReduced looks up each code on its own.
    switch (form.vatRates) {
    case DocumentVatRates::None:
        break;
    case DocumentVatRates::AtDocumentDate:
        return VatRatesAt(vatRateRows(),
                          DocumentVatDate(head.datumDruck, head.datumErstell, today()));
    case DocumentVatRates::DefaultAndReduced: {
        // The print date, or today while it is empty; the creation date is not consulted on this
        // path.
        const TDateTime date = head.datumDruck == EmptyDate ? today() : head.datumDruck;
        const std::vector<TVatRateRow> rows = vatRateRows();
        std::array<double, 3> rates{};
        for (int code = 0; code < 3; ++code)
            rates[size_t(code)] = LookupVatRate(rows, code, date).Rate;
        return rates;
    }
    }
    // Reached for None and for any value outside the enum: all rates 0.
    return {};
}

// The VAT of the document's lines as stored.
std::vector<StoredVatLine> storedVatLines(const QString& alias, const QString& tableName, int id) {
    // Per line, a null kind or net reads as 0. A null code or rate leaves that member as
    // StoredVatLine initializes it.
    auto lines = openReadOnly(alias, tableName, u"S_IRef"_s);
    lines->setRange({id}, {id});
    const table::Field* kind = lines->findField(u"S_PosArt"_s);
    const table::Field* code = lines->findField(u"S_MwstKz"_s);
    const table::Field* rate = lines->findField(u"S_Mwst"_s);
    const table::Field* net = lines->findField(u"S_Netto"_s);
    std::vector<StoredVatLine> out;
    for (lines->first(); !lines->eof(); lines->next()) {
        StoredVatLine line;
        line.kind = kind && !kind->isNull() ? kind->asInteger() : 0;
        if (code && !code->isNull())
            line.code = code->asInteger();
        if (rate && !rate->isNull())
            line.rate = rate->asFloat();
        line.net = net && !net->isNull() ? net->asFloat() : 0.0;
        out.push_back(line);
    }
    return out;
}

// A paper printed again states the rates its lines were computed with, not
// those the rate table gives for its date today; the table answers only for
// codes no line of the document states a rate for.
std::array<double, 3> documentVatRates(const DocumentForm& form, const HeadFacts& head,
                                       const QString& alias, const QString& lineTable, int id) {
    // Forms without VAT rates, or without lines, keep the table rates and never read their lines.
    std::array<double, 3> rates = formVatRates(form, head);
    if (form.vatRates == DocumentVatRates::None || !form.hasLines)
        return rates;
    const std::array<std::optional<double>, 3> stored =
        StoredVatRates(storedVatLines(alias, lineTable, id), head.nets, head.vats);
    // A code StoredVatRates gives a value for takes that value; any other code keeps the table
    // rate.
    for (size_t code = 0; code < 3; ++code)
        rates[code] = stored[code].value_or(rates[code]);
    return rates;
}

void setVatCaptions(report::Report& rep, const DocumentForm& form,
                    const std::array<double, 3>& rates) {
    // Forms without VAT rates leave all six captions as the layout has them.
    if (form.vatRates == DocumentVatRates::None)
        return;
    // The full rate is that of DefaultMwstKz for DefaultAndReduced and of code 1 otherwise; the
    // reduced rate is always code 2.
    const double full =
        rates[size_t(form.vatRates == DocumentVatRates::DefaultAndReduced ? DefaultMwstKz : 1)];
    const double reduced = rates[2];
    // Two plain captions and one sum caption per rate; the sum flag changes the text only for the
    // Mwst caption styles.
    for (const auto& [name, rate, sum] :
         {std::tuple{u"L_Mwst16"_s, full, false}, std::tuple{u"L_Mwst16_2"_s, full, false},
          std::tuple{u"L_Mwst16Summe"_s, full, true}, std::tuple{u"L_Mwst8"_s, reduced, false},
          std::tuple{u"L_Mwst8_2"_s, reduced, false}, std::tuple{u"L_Mwst8Summe"_s, reduced, true}})
        setCaption(rep, name, VatCaptionText(form.vatCaption, rate, sum));
}

// Judges the text that would print, not the stored value: any text that reads back with a
// magnitude below 0.001 counts as zero.
bool isZero(const QString& printed) {
    return std::abs(MoneyStrToFloat(printed)) < 0.001;
}

// A null value prints empty; otherwise the integer's digits go to FormatPosNr.
QString posNrText(const QVariant& value) {
    return value.isNull() ? QString() : FormatPosNr(QString::number(value.toLongLong()));
}

// Kinds other than 1 and 2 return empty, so KindTexts keeps the stored text for them.
QString kindText(int kind) {
    if (kind == 1)
        return PosArt1AmountText;
    if (kind == 2)
        return PosArt2AmountText;
    return {};
}

// The print step of one line column.
class ColumnStep {
public:
    // Form and state are held by reference, so both must outlive every run that calls this step.
    ColumnStep(const DocumentForm& form, DocumentPrintState& state)
        : m_form(form), m_state(state) {}

    void operator()(report::RunContext& ctx, report::ControlPrint& p, const DocumentColumn& col) {
        // On forms without line kinds, every line counts as kind 0, a normal line.
        const int kind = m_form.lineKinds ? m_state.lineKind : 0;
        // Styling comes before the blank test, so a blanked column still takes the kind's font.
        if (col.styled)
            applyStyle(kind, p.font);
        if (blank(ctx, p, col, kind)) {
            p.text.clear();
            return;
        }
        // Only printed normal lines add to the carry-over, and they add their text as printed,
        // before any show rule rewrites it. Rounding to cents after each addition stops sums such
        // as 0.10 + 0.20 from drifting off 0.30.
        if (col.carryOver && m_form.carryOver && kind == 0)
            m_state.carryOver = RoundCents(m_state.carryOver + MoneyStrToFloat(p.text));
        switch (col.show) {
        case DocumentShow::AsStored:
            break;
        case DocumentShow::PosNr:
            p.text = posNrText(p.value);
            break;
        case DocumentShow::PosArtMark:
            // Kinds 0 to 4 index PosArtMarks; any other kind prints empty.
            p.text = kind >= 0 && kind < 5 ? PosArtMarks[kind] : QString();
            break;
        case DocumentShow::KindTexts:
            // Replaces the text only for kinds 1 and 2 on forms with line kinds; in every other
            // case the stored text stays.
            if (const QString text = m_form.lineKinds ? kindText(kind) : QString(); !text.isEmpty())
                p.text = text;
            break;
        }
    }

private:
    // With a style set, both flags are written on every call, so a normal line prints plain even
    // when the control's own font is bold or italic.
    void applyStyle(int kind, report::FontSpec& font) const {
        if (m_form.fontStyle == DocumentFontStyle::None)
            return;
        // Bold is only for subtotals (kind 4) under ItalicBold; italic is for kinds 1 and 2 under
        // either style.
        font.bold = kind == 4 && m_form.fontStyle == DocumentFontStyle::ItalicBold;
        font.italic = kind == 1 || kind == 2;
    }

    bool blank(report::RunContext& ctx, const report::ControlPrint& p, const DocumentColumn& col,
               int kind) const {
        // The rules are checked in order: zero text, kind, suppress flags, then VAT code. The
        // first one that matches blanks the column.
        const unsigned b = col.blank;
        if ((b & BlankZero) && isZero(p.text))
            return true;
        // The kind rules are skipped without line kinds; otherwise BlankNormal would blank every
        // line, since kind is then always 0.
        if (m_form.lineKinds &&
            (((b & BlankKinds345) && kind >= 3 && kind <= 5) ||
             ((b & BlankKindsAbove2) && kind > 2) ||
             ((b & BlankKinds35) && (kind == 3 || kind == 5)) ||
             ((b & BlankKindsAbove4) && kind > 4) || ((b & BlankNormal) && kind == 0)))
            return true;
        // A subtotal always shows its amounts.
        const bool subtotal = m_form.lineKinds && kind == 4;
        // Suppress flags are loaded only for forms that have them; on other forms all three read
        // false, so these rules never match.
        if (!subtotal && (((b & BlankNetSuppressed) && m_state.suppress.Netto) ||
                          ((b & BlankGrossSuppressed) && m_state.suppress.Brutto) ||
                          ((b & BlankVatSuppressed) && m_state.suppress.Mwst)))
            return true;
        if (b & (BlankDefaultVat | BlankOtherVat)) {
            // Reads the current line's S_MwstKz from the run. A null code counts as not default,
            // so BlankOtherVat blanks it.
            const QVariant code = ctx.value(kLines, u"S_MwstKz"_s);
            const bool isDefault = !code.isNull() && code.toInt() == DefaultMwstKz;
            if (((b & BlankDefaultVat) && isDefault) || ((b & BlankOtherVat) && !isDefault))
                return true;
        }
        return false;
    }

    const DocumentForm& m_form;
    DocumentPrintState& m_state;
};

// Adapts the column header and detail bands and the listed column controls to the form's line
// rules.
void installLineSteps(report::Report& rep, const DocumentForm& form, DocumentPrintState& state,
                      bool linesPresent) {
    report::Hooks& hooks = rep.hooks();
    // Subtotal lines print only when S_Netto is present and enabled, or when S_Brutto is and the
    // form sets subtotalOnGross.
    bool subtotalPrints = false;
    for (const QString& name : {u"S_Netto"_s, u"S_Brutto"_s}) {
        const report::Component* c = rep.find(name);
        if (c && c->enabled && (name == u"S_Netto"_s || form.subtotalOnGross))
            subtotalPrints = true;
    }
    // Every column header and detail band gets these hook names, replacing whatever hooks the
    // layout named there.
    for (report::Component& c : rep.def().components) {
        if (c.cls != report::ComponentClass::Band)
            continue;
        if (c.bandType == report::BandType::ColumnHeader)
            c.beforePrint = u"DocColumnHeader"_s;
        else if (c.bandType == report::BandType::Detail) {
            c.beforePrint = u"DocLine"_s;
            c.afterPrint = u"DocLineDone"_s;
        }
    }
    // The column header stands over lines only; a form that prints one empty
    // line band without lines has its header too.
    const bool header = linesPresent || form.emptyLineBand;
    // header is captured by value, fixed for the whole run.
    hooks.beforeBand(u"DocColumnHeader"_s,
                     [header](report::RunContext&, report::Component&) { return header; });
    // This runs before each line's columns print and stores the line's kind for them. Returning
    // false skips a subtotal band when no subtotal amount column is on.
    hooks.beforeBand(u"DocLine"_s,
                     [&form, &state, subtotalPrints](report::RunContext& ctx, report::Component&) {
                         // Reset first, so a form without kinds leaves 0 and no kind carries over
                         // from the previous line.
                         state.lineKind = 0;
                         if (!form.lineKinds)
                             return true;
                         const QVariant kind = ctx.value(kLines, u"S_PosArt"_s);
                         state.lineKind = kind.isNull() ? 0 : kind.toInt();
                         return state.lineKind != 4 || subtotalPrints;
                     });
    // The page-break line (kind 5) prints first, and the next page starts after it.
    hooks.afterBand(u"DocLineDone"_s, [&form, &state](report::RunContext& ctx, report::Component&) {
        if (form.lineKinds && state.lineKind == 5)
            ctx.newPage();
    });

    // Shared so the hook's copy sees the same map. Keys are lower case because the hook lowercases
    // the printing control's name, which makes the match case-insensitive. Columns the layout
    // lacks are skipped, and a repeated control name keeps its last entry.
    auto columns = std::make_shared<QHash<QString, DocumentColumn>>();
    for (const DocumentColumn& col : form.columns) {
        report::Component* c = rep.find(col.control.toString());
        if (!c)
            continue;
        c->onPrint = u"DocColumn"_s;
        columns->insert(col.control.toString().toLower(), col);
    }
    // mutable because ColumnStep::operator() is not const.
    hooks.onPrint(u"DocColumn"_s, [columns, step = ColumnStep(form, state)](
                                      report::RunContext& ctx, report::ControlPrint& p) mutable {
        const auto it = columns->constFind(p.control.name.toLower());
        if (it != columns->constEnd())
            step(ctx, p, *it);
    });

    // "Bezeichnung" prints the line's long text, or the short text the grid
    // shows where the long text shows nothing; with the form's "@" markers
    // as blanks.
    if (report::Component* text = rep.find(u"S_Bezeichnung"_s)) {
        // Adds a calculated memo field to the lines dataset and rebinds S_Bezeichnung to it; the
        // calc hook fills the field for each line record.
        report::DatasetDef& lines = rep.datasetDef(kLines);
        lines.calculated.append({kPrintedText, u"Memo"_s, 0});
        lines.onCalcFields = u"DocLineText"_s;
        text->field = kPrintedText;
        hooks.onCalcFields(u"DocLineText"_s, [atSigns = form.atSigns](report::RunContext&,
                                                                      table::Table& t) {
            const table::Field* shortText = t.findField(u"S_Kurztext"_s);
            const QString shown = PrintedLineText(t.value(u"S_Text"_s).toString(),
                                                  shortText ? shortText->asString() : QString());
            // The form's atSigns flag decides whether "@" markers become blanks, in RTF as well as
            // in plain text.
            t.field(kPrintedText).setValue(atSigns ? ReplaceAtSignsInRichText(shown) : shown);
        });
    }
}

void setOnPrint(report::Report& rep, const QString& control, const QString& hook) {
    if (report::Component* c = rep.find(control))
        c->onPrint = hook;
}

// Adds the head-level hooks: the pass reset, carry-over, masked number, payment terms,
// caption-for-control labels and the long date.
void installHeadSteps(report::Report& rep, const DocumentForm& form, DocumentPrintState& state) {
    report::Hooks& hooks = rep.hooks();
    rep.def().beforePrint = u"DocPass"_s;
    // Every pass starts anew, so a print from the preview counts from 0 too.
    hooks.onPass(u"DocPass"_s, [&state](report::RunContext&) {
        // The preparation resets these too, but only once; this hook clears them before every
        // pass.
        state.carryOver = 0;
        state.lineKind = 0;
    });

    if (form.carryOver) {
        // lb_Uebertrag prints the running carry-over. Both footer controls are cleared on the
        // final page footer, and elsewhere only lb_Uebertrag0 gets the amount while L_Uebertrag0
        // keeps its caption.
        setOnPrint(rep, u"lb_Uebertrag"_s, u"DocCarry"_s);
        setOnPrint(rep, u"lb_Uebertrag0"_s, u"DocCarryFooter"_s);
        setOnPrint(rep, u"L_Uebertrag0"_s, u"DocCarryFooter"_s);
        hooks.onPrint(u"DocCarry"_s, [&state](report::RunContext&, report::ControlPrint& p) {
            p.text = FormatMoney(1, state.carryOver);
        });
        // The closing page has nothing to carry over.
        hooks.onPrint(
            u"DocCarryFooter"_s, [&state](report::RunContext& ctx, report::ControlPrint& p) {
                if (ctx.finalPageFooter())
                    p.text.clear();
                else if (p.control.name.compare(u"lb_Uebertrag0"_s, Qt::CaseInsensitive) == 0)
                    p.text = FormatMoney(1, state.carryOver);
            });
    }

    // state.maskNumber already combines the form's flag with the request's; both number parts and
    // the year print five stars, whatever they hold.
    if (state.maskNumber) {
        for (const QString& name : {u"R_RgNr1"_s, u"R_RgNr2"_s, u"R_Rechnungsjahr"_s})
            setOnPrint(rep, name, u"DocMasked"_s);
        hooks.onPrint(u"DocMasked"_s,
                      [](report::RunContext&, report::ControlPrint& p) { p.text = u"*****"_s; });
    }

    // Without a date field name, R_Zahlungsbed prints its stored text unchanged.
    if (!form.paymentTermsDate.isEmpty()) {
        setOnPrint(rep, u"R_Zahlungsbed"_s, u"DocPaymentTerms"_s);
        const QString dateName = form.paymentTermsDate.toString();
        hooks.onPrint(
            u"DocPaymentTerms"_s, [dateName](report::RunContext& ctx, report::ControlPrint& p) {
                const auto head = [&ctx](const QString& field) { return ctx.value(kHead, field); };
                TPaymentTermValues v;
                v.Days1 = head(u"R_ZahlBedTage"_s).toInt();
                v.Days2 = head(u"R_ZahlBedTage2"_s).toInt();
                v.Percent1 = head(u"R_ZahlBedSkonto"_s).toDouble();
                v.Percent2 = head(u"R_ZahlBedSkonto2"_s).toDouble();
                v.Gross = head(u"R_Brutto"_s).toDouble();
                // The head's date field named by the form becomes DocDate; a null date gives
                // EmptyDate.
                v.DocDate = dateOf(head(dateName));
                p.text = ExpandPaymentTerms(p.value.toString(), v);
            });
    }

    for (const DocumentLabelFor& pair : form.labelsFor) {
        // A label the layout lacks is skipped.
        report::Component* label = rep.find(pair.label.toString());
        const report::Component* control = rep.find(pair.control.toString());
        if (!label)
            continue;
        // A label whose data control is missing or disabled is disabled outright, so it never
        // stands alone.
        if (!control || !control->enabled) {
            label->enabled = false;
            continue;
        }
        // The hook name carries the label's name, so each label gets its own hook bound to its
        // control's dataset and field.
        const QString hook = u"DocLabelFor "_s + label->name;
        label->onPrint = hook;
        hooks.onPrint(hook, [dataset = control->dataset, field = control->field](
                                report::RunContext& ctx, report::ControlPrint& p) {
            // The label prints only while its control's value is non-empty after trimming.
            p.print = !ctx.value(dataset, field).toString().trimmed().isEmpty();
        });
    }

    // A null or invalid date prints empty; a valid one prints through the mask "dd.mmmm.yyyy".
    setOnPrint(rep, u"R_RgDatumLang"_s, u"DocLongDate"_s);
    hooks.onPrint(u"DocLongDate"_s, [](report::RunContext&, report::ControlPrint& p) {
        const QDate date = p.value.toDate();
        p.text = date.isValid() ? report::formatDateTime(date.startOfDay(), u"dd.mmmm.yyyy"_s)
                                : QString();
    });
}

// A VAT sum caption holding the rate marker prints one line per VAT code the
// document uses, each with its rate, and its amount control the matching
// amounts; both grow, so what stands below them moves down.
void installVatLines(report::Report& rep, const std::array<double, 3>& rates) {
    // Only a caption containing VatRateMarker gets per-code lines; otherwise the caption and
    // amount controls keep their layout behaviour.
    report::Component* caption = rep.find(u"L_SummeMwst"_s);
    if (!caption || !caption->caption.contains(VatRateMarker, Qt::CaseInsensitive))
        return;
    report::Hooks& hooks = rep.hooks();
    // Both hooks call this, so the caption lines and amount lines come out in the same count and
    // order; it reads the head's amounts again each time a control prints.
    const auto linesOf = [rates](report::RunContext& ctx) {
        const auto head = [&ctx](const QString& field) {
            return ctx.value(kHead, field).toDouble();
        };
        return DocumentVatLines({head(u"R_Netto0"_s), head(u"R_Netto1"_s), head(u"R_Netto2"_s)},
                                {head(u"R_Mwst0"_s), head(u"R_Mwst1"_s), head(u"R_Mwst2"_s)},
                                head(u"R_Mwst"_s), head(u"R_Netto"_s), rates);
    };
    // The stretch lets the control grow to hold several lines.
    caption->autoStretch = true;
    caption->onPrint = u"DocVatLines"_s;
    hooks.onPrint(u"DocVatLines"_s, [linesOf](report::RunContext& ctx, report::ControlPrint& p) {
        QStringList texts;
        // Each line takes the layout's caption with that line's rate and net filled in.
        for (const DocumentVatLine& line : linesOf(ctx))
            texts.append(VatLineCaption(p.text, line));
        p.text = texts.join(u'\n');
    });
    if (report::Component* amount = rep.find(u"R_SummeMwst"_s)) {
        amount->autoStretch = true;
        amount->onPrint = u"DocVatAmounts"_s;
        hooks.onPrint(u"DocVatAmounts"_s,
                      [linesOf](report::RunContext& ctx, report::ControlPrint& p) {
                          QStringList texts;
                          for (const DocumentVatLine& line : linesOf(ctx))
                              texts.append(report::displayText(
                                  line.amount, table::FieldType::Currency, p.control.mask));
                          p.text = texts.join(u'\n');
                      });
    }
}

// "Objekt:" names the object as its customer knows it, by its name and
// street, where the report reads the object (its search key otherwise).
void installObjectName(report::Report& rep) {
    // Without a TabObjekt dataset (matched case-insensitively) nothing is changed.
    const auto& datasets = rep.def().datasets;
    if (std::ranges::none_of(datasets, [](const report::DatasetDef& d) {
            return d.name.compare(kObject, Qt::CaseInsensitive) == 0;
        }))
        return;
    const auto objectName = [](report::RunContext& ctx) {
        return PrintedObjectName(ctx.value(kObject, u"O_Name1"_s).toString(),
                                 ctx.value(kObject, u"O_Strasse"_s).toString(),
                                 ctx.value(kHead, u"R_OMatch"_s).toString());
    };
    // Each search-key control paired with its caption label; the names are used exactly as the
    // layout spells them.
    const std::pair<QString, QString> captioned[] = {{u"R_Suchbegriff1"_s, u"L_ObjekSuch1"_s},
                                                     {u"R_Suchbegriff2"_s, u"L_ObjektSuch2"_s}};
    for (const auto& [name, caption] : captioned) {
        report::Component* c = rep.find(name);
        // Only controls bound to the head's R_OMatch are redirected; others print as the layout
        // binds them.
        if (!c || c->dataset.compare(kHead, Qt::CaseInsensitive) != 0 ||
            c->field.compare(u"R_OMatch"_s, Qt::CaseInsensitive) != 0)
            continue;
        c->onPrint = u"DocObjectName"_s;
        // A document of no object shows no bare "Objekt:".
        if (report::Component* label = rep.find(caption))
            label->onPrint = u"DocObjectCaption"_s;
    }
    rep.hooks().onPrint(u"DocObjectName"_s,
                        [objectName](report::RunContext& ctx, report::ControlPrint& p) {
                            p.text = objectName(ctx);
                        });
    rep.hooks().onPrint(u"DocObjectCaption"_s,
                        [objectName](report::RunContext& ctx, report::ControlPrint& p) {
                            // PrintedObjectName falls back to R_OMatch, so the caption hides only
                            // when the object name and R_OMatch are both empty.
                            p.print = !objectName(ctx).trimmed().isEmpty();
                        });
}

// An invoice reprinted from the open items shows the customer number it went
// out with, as its journal row keeps it: the item names the customer as he
// is numbered now.
void installPrintedCustomer(report::Report& rep, const QString& alias, const QString& headTable,
                            const QString& nr) {
    // Only heads read from OpKopf.DB (case-insensitive) that have a number are affected.
    if (headTable.compare(u"OpKopf.DB"_s, Qt::CaseInsensitive) != 0 || nr.isEmpty())
        return;
    // When the journal has no row for this invoice, R_KundenNr prints as stored.
    const std::optional<int> printed =
        JournalPartnerNr(*table::aliases::database(alias), kRaSatzartRechnung, nr);
    if (!printed)
        return;
    // Every control bound to the head's R_KundenNr is redirected, whatever its name.
    for (report::Component& c : rep.def().components)
        if (c.dataset.compare(kHead, Qt::CaseInsensitive) == 0 &&
            c.field.compare(u"R_KundenNr"_s, Qt::CaseInsensitive) == 0)
            c.onPrint = u"DocPrintedCustomer"_s;
    rep.hooks().onPrint(u"DocPrintedCustomer"_s, [printed = *printed](report::RunContext&,
                                                                      report::ControlPrint& p) {
        p.text = report::displayText(printed, table::FieldType::Integer, p.control.mask);
    });
}

// Where the invoice names no period, "Zeitraum:" becomes its date of supply,
// and the delivery notes it bills stand below; a caption without a text
// never prints.
void installSupplyDate(report::Report& rep, const HeadFacts& head, const QString& alias,
                       const QString& lineTable, int id) {
    // With a period, date and notes stay empty and no delivery notes are looked up.
    QString date, notes;
    if (head.zeitraum.isEmpty()) {
        const std::vector<DeliveryNoteRef> billed =
            DeliveryNotesOfInvoice(alias, head.objektNr, head.nr, lineTable, id);
        // An empty print date is passed on as an invalid QDate.
        const QDate invoiceDate =
            head.datumDruck == EmptyDate ? QDate() : DateOfDateTime(head.datumDruck);
        date = SupplyDateText(billed, invoiceDate);
        notes = DeliveryNotesText(billed);
    }
    const QString period = head.zeitraum;
    setOnPrint(rep, u"L_Zeitraum"_s, u"DocPeriodCaption"_s);
    rep.hooks().onPrint(u"DocPeriodCaption"_s,
                        [period, date](report::RunContext&, report::ControlPrint& p) {
                            // With a period, the caption keeps its layout text. Without one it
                            // reads "Leistungsdatum:" and prints only when a supply date was
                            // found.
                            if (period.isEmpty())
                                p.text = u"Leistungsdatum:"_s;
                            p.print = !period.isEmpty() || !date.isEmpty();
                        });
    setOnPrint(rep, u"R_Zeitraumtext"_s, u"DocPeriod"_s);
    rep.hooks().onPrint(u"DocPeriod"_s,
                        [period, date](report::RunContext&, report::ControlPrint& p) {
                            // With a period, the stored period text prints unchanged.
                            if (period.isEmpty())
                                p.text = date;
                        });
    setOnPrint(rep, u"L_Lieferschein"_s, u"DocDeliveryNotes"_s);
    rep.hooks().onPrint(u"DocDeliveryNotes"_s,
                        [notes](report::RunContext&, report::ControlPrint& p) {
                            // Notes are empty whenever the head has a period, so the label then
                            // never prints.
                            p.text = notes;
                            p.print = !notes.isEmpty();
                        });
}

// One state per form, indexed by the form's position in DocumentForms(); the array is static, so
// each state lives for the whole process.
std::array<DocumentPrintState, 8>& states() {
    static std::array<DocumentPrintState, 8> all;
    return all;
}

} // namespace

// A linear search over the form table; a type without a row throws DbError.
DocumentPrintState& DocumentPrintStateOf(int formType) {
    const std::span<const DocumentForm> forms = DocumentForms();
    for (size_t i = 0; i < forms.size(); ++i)
        if (forms[i].formType == formType)
            return states().at(i);
    throw DbError(u"Für das Formular %1 gibt es keinen Belegdruck."_s.arg(formType));
}

bool PrepareDocumentReport(report::Report& rep, const DocumentForm& form, DocumentPrintState& state,
                           const DocumentPrintRequest& request) {
    // Every field but busy is reset here, so nothing from an earlier document reaches this one.
    state.preview = request.preview;
    state.maskNumber = form.maskNumber && request.maskNumber;
    state.suppress = {};
    state.layoutPath = request.layoutFile;
    state.carryOver = 0;
    state.lineKind = 0;

    const QString alias = ReportDatabaseName;
    // The global RgPrintSource picks the table pair, following the form's DocumentSource rule.
    const DocumentTables tables = DocumentTablesFor(form, RgPrintSource);
    // The head is read before the report definition is touched, so a missing head leaves the
    // definition unchanged.
    const std::optional<HeadFacts> head = readHead(alias, tables.head.toString(), request.id);
    if (!head)
        return false;
    report::DatasetDef& headDef = rep.datasetDef(kHead);
    headDef.alias = alias;
    headDef.table = tables.head.toString();
    // No index, and a range from and to request.id, so the head dataset yields only this head.
    headDef.index.clear();
    headDef.hasRange = true;
    headDef.rangeFrom = request.id;
    headDef.rangeTo = request.id;

    bool linesPresent = false;
    if (form.hasLines) {
        report::DatasetDef& linesDef = rep.datasetDef(kLines);
        linesDef.alias = alias;
        linesDef.table = tables.lines.toString();
        // hasLines checks on a separate cursor before the run starts.
        linesPresent = hasLines(alias, linesDef.table, request.id);
        // Without lines the detail band prints once, empty, where the form wants it.
        if (!linesPresent && form.emptyLineBand)
            rep.def().dataset.clear();
        // Forms without lines get no line hooks at all.
        installLineSteps(rep, form, state, linesPresent);
    }
    if (form.suppressFlags)
        LoadSuppressFlags(state.layoutPath, state.suppress);

    // The logo is applied only where the layout has the control enabled.
    if (const report::Component* logo = rep.find(u"F_Logo"_s); logo && logo->enabled)
        ApplyFirmenLogo(rep, u"F_Logo"_s);
    // Resolved once here; the captions and the VAT lines share the same rates.
    const std::array<double, 3> rates =
        documentVatRates(form, *head, alias, tables.lines.toString(), request.id);
    setVatCaptions(rep, form, rates);
    if (form.vatRates != DocumentVatRates::None)
        installVatLines(rep, rates);
    // The copy mark of the first page and the one of every further page.
    for (const QString& name : {u"L_Kopie"_s, u"L_Kopie2"_s})
        if (report::Component* copy = rep.find(name))
            copy->enabled = copy->enabled && form.copyMark && KopieVermerkOn() && head->drucke > 0;
    installHeadSteps(rep, form, state);
    // The document's number in its name: each of several documents printed
    // into PDF files proposes a file of its own, and a preview says which
    // document it shows.
    if (!head->nr.isEmpty())
        rep.def().title = rep.def().title + u' ' + head->nr;
    installObjectName(rep);
    installPrintedCustomer(rep, alias, tables.head.toString(), head->nr);
    if (form.supplyDate)
        installSupplyDate(rep, *head, alias, tables.lines.toString(), request.id);
    // A document goes out whole or not at all: no progress window whose
    // cancel would cut a copy short that its caller then counts.
    rep.printSettings().showProgress = false;
    return true;
}

bool PrintDocument(int formType, const DocumentPrintRequest& request, QWidget* parent) {
    const DocumentForm* form = FindDocumentForm(formType);
    // An unknown type throws before any state is touched.
    if (!form)
        throw DbError(u"Für das Formular %1 gibt es keinen Belegdruck."_s.arg(formType));
    DocumentPrintState& state = DocumentPrintStateOf(formType);
    ReportEntryCall call;
    call.formType = formType;
    call.preview = request.preview;
    call.layoutFile = request.layoutFile;
    call.parent = parent;
    // The request is copied into the step, while form and state are held by pointer and reference.
    // A failed preparation becomes ReportNothingToPrint.
    call.prepare = [form, &state, request](report::Report& rep) {
        if (!PrepareDocumentReport(rep, *form, state, request))
            throw ReportNothingToPrint{};
        // Applied after preparation, so the caller's printer and copies override what the
        // preparation set.
        if (request.printer) {
            rep.printSettings().printerIndex = request.printer->printerIndex;
            rep.printSettings().copies = request.printer->copies;
        }
    };
    // The busy flag belongs to this form type's state, so each form type has a flag of its own.
    return RunReportEntry(state.busy, call);
}

// Replaces any earlier callback; an empty function turns copy marks off.
void SetKopieVermerkSource(std::function<bool()> source) {
    kopieVermerkSource() = std::move(source);
}

// An empty callback counts as off and is never called.
bool KopieVermerkOn() {
    return kopieVermerkSource() && kopieVermerkSource()();
}

QString ReplaceAtSignsInRichText(const QString& stored) {
    // Text without "@" returns unchanged, RTF or not.
    if (!stored.contains(u'@'))
        return stored;
    const QByteArray bytes = stored.toLatin1();
    // Text that is not RTF gets the plain replacement.
    if (!richtext::isRtf(bytes))
        return ReplaceAtSigns(stored);
    std::unique_ptr<QTextDocument> doc;
    try {
        doc = richtext::fromRtf(bytes);
    } catch (const richtext::RtfError&) {
        // What cannot be read prints as the text it holds.
        return ReplaceAtSigns(stored);
    }
    QTextCursor at(doc.get());
    // Each "@" is replaced by two blanks in its own character format. The search resumes after the
    // inserted blanks, so they are never searched again.
    while (!(at = doc->find(u"@"_s, at)).isNull())
        at.insertText(u"  "_s, at.charFormat());
    // The edited document goes back out as RTF, read as Latin-1 like the input.
    return QString::fromLatin1(richtext::toRtf(*doc));
}

// An empty trimmed name gives the search key as given. For example, "Haus A" and " Hauptstr. 1 "
// give "Haus A, Hauptstr. 1", and an empty street gives just "Haus A".
QString PrintedObjectName(const QString& name, const QString& street, const QString& searchKey) {
    const QString n = name.trimmed();
    if (n.isEmpty())
        return searchKey;
    const QString s = street.trimmed();
    return s.isEmpty() ? n : n + u", "_s + s;
}

QString VatCaptionText(DocumentVatCaption style, double rate, bool sum) {
    // One decimal place, so 19 becomes "19.0". Every style but MwstPercentDot swaps the point for
    // the regional separator, giving "19,0" where the separator is a comma.
    QString number = QString::number(rate, 'f', 1);
    if (style != DocumentVatCaption::MwstPercentDot)
        number.replace(u'.', Regional().decimalSeparator);
    switch (style) {
    case DocumentVatCaption::Percent:
        return number + u" %"_s;
    case DocumentVatCaption::PercentTight:
        return number + u'%';
    case DocumentVatCaption::MwstPercent:
    case DocumentVatCaption::MwstPercentDot:
        // With sum set, 19 gives "Summe Mwst 19,0%", and without it "Mwst 19,0%".
        return (sum ? u"Summe Mwst "_s : u"Mwst "_s) + number + u'%';
    }
    return number;
}

std::vector<DocumentVatLine> DocumentVatLines(const std::array<double, 3>& nets,
                                              const std::array<double, 3>& vats, double total,
                                              double totalNet, const std::array<double, 3>& rates) {
    std::vector<DocumentVatLine> lines;
    // A code gets a line when its net or its VAT is at least 0.005 in magnitude.
    for (size_t code = 0; code < 3; ++code)
        if (std::abs(nets[code]) >= 0.005 || std::abs(vats[code]) >= 0.005)
            lines.push_back({int(code), rates[code], vats[code], nets[code]});
    if (lines.empty())
        return {{DefaultMwstKz, rates[size_t(DefaultMwstKz)], total, totalNet}};
    // The full rate first, as a reader expects it.
    std::ranges::stable_sort(lines, std::greater<>(), &DocumentVatLine::rate);
    return lines;
}

// Only the first match of each marker is replaced, case-insensitively; a caption without a marker
// passes through unchanged.
QString VatLineCaption(const QString& caption, const DocumentVatLine& line) {
    QString text = caption;
    const auto replace = [&text](QStringView marker, const QString& value) {
        const qsizetype at = text.indexOf(marker, 0, Qt::CaseInsensitive);
        if (at >= 0)
            text.replace(at, marker.size(), value);
    };
    replace(VatRateMarker, VatCaptionText(DocumentVatCaption::Percent, line.rate, false));
    // The net uses the currency format with an empty mask, not the mask of any control.
    replace(VatNetMarker, report::displayText(line.net, table::FieldType::Currency, {}));
    return text;
}
