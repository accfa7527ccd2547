#include "operations/gui/tf_zeiterf1.h"
#include "operations/gui/tf_zeiterfo.h"
#include "operations/gui/zeitsumpanel.h"
#include "operations/timerecordservice.h"
#include "platform/report/paginator.h"
#include "platform/report/report.h"
#include "platform/table/database.h"
#include "printing/forms/printprotocol.h"
#include "printing/forms/reportentry.h"
#include "printing/printingfixture.h"
#include "printing/printingsetup.h"
#include "zeiterfformfixture.h"

#include <QPushButton>
#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

using operationstest::kDay;

// Six ten-minute tour visits of employee 7 "BERG" in March 2026, one in each
// of the objects 10 "HAUS A" to 15 "HAUS F", written as the time recording
// writes them (with the month sums of the employee). Every print is laid out
// into pages, as the paper shows it.
class MonthHours : public operationstest::ZeiterfForm {
protected:
    void SetUp() override {
        ZeiterfForm::SetUp();
        InitPrinting();
        m_savedQrfd = QrfdDir;
        QrfdDir = path(u"QRFD0001/"_s);
        QDir().mkpath(QrfdDir);
        grant(kZeiterfRight);
        grant(kZeiterfOverviewRight);
        for (int nr = 11; nr <= 15; ++nr)
            addRow(u"Objekte.DB"_s, {{u"O_ID"_s, nr},
                                     {u"O_Nr"_s, nr},
                                     {u"O_Match"_s, QVariant(u"HAUS "_s + QChar(u'A' + nr - 10))}});
        TimeRecordService service;
        table::Table records(table::aliases::database(u"LumoDB"_s), u"Zeiterf.DB"_s);
        service.bindRules(records);
        records.open();
        for (int nr = 10; nr <= 15; ++nr) {
            records.append();
            records[u"Z_Datum"_s] = kDay;
            records[u"Z_PersNr"_s] = 7;
            records[u"Z_ObjNr"_s] = nr;
            records[u"Z_Art"_s] = 1;
            records[u"Z_Stunden"_s] = 10.0 / 60;
            records[u"Z_EkPreis"_s] = 20.0;
            records.post();
        }
        m_previousOutput = SetReportOutput([this](report::Report& rep, bool, QWidget*) {
            papers.insert(rep.def().className, report::paginate(rep));
        });
    }
    void TearDown() override {
        SetReportOutput(m_previousOutput);
        QrfdDir = m_savedQrfd;
        ZeiterfForm::TearDown();
    }

    // A monthly view of March 2026, its print-form choices answered with the
    // shipped layouts.
    std::unique_ptr<TF_ZeiterfO> view(ZeiterfViewDecl decl, int select) {
        auto v = std::make_unique<TF_ZeiterfO>(std::move(decl), false, kDay);
        v->ApplyRights();
        PrintFormChoosers choosers;
        choosers.choose = [](int type) { return type + 1; };
        v->setPrintFormChoosers(choosers);
        formtest::ShowActive(*v);
        EXPECT_TRUE(v->masters().locate({v->declaration().numberField}, {select}));
        v->CalcMonthSum();
        return v;
    }
    // Clicks a "Vorschau" button of the view; the paper of the report class.
    std::vector<papertest::PaperText> paperOf(TF_ZeiterfO& v, const QString& button,
                                              const QString& reportClass) {
        papers.remove(reportClass);
        v.button(button)->click();
        EXPECT_TRUE(papers.contains(reportClass)) << reportClass.toStdString();
        const report::Document paper = papers.value(reportClass);
        std::vector<papertest::PaperText> texts;
        for (const report::Page& page : paper.pages)
            for (papertest::PaperText& t : papertest::paperTexts(page))
                texts.push_back(std::move(t));
        return texts;
    }

    QHash<QString, report::Document> papers;

private:
    QString m_savedQrfd;
    ReportOutput m_previousOutput;
};

// What a reader finds in the column captioned `column`: on the line that
// `line` begins, or without a line the first value below the caption.
QString readUnder(const std::vector<papertest::PaperText>& texts, const QString& column,
                  const QString& line = {}) {
    const papertest::PaperText* caption = papertest::findText(texts, column);
    if (!caption)
        return u"<keine Spalte „%1“>"_s.arg(column);
    const papertest::PaperText* label = line.isEmpty() ? nullptr : papertest::findText(texts, line);
    if (!line.isEmpty() && !label)
        return u"<keine Zeile „%1“>"_s.arg(line);
    const papertest::PaperText* found = nullptr;
    for (const papertest::PaperText& t : texts) {
        if (&t == caption || !papertest::standsUnder(*caption, t))
            continue;
        if (label) {
            if (std::abs(t.rect.center().y() - label->rect.center().y()) < label->rect.height() / 2)
                return t.text.trimmed();
        } else if (!found || t.rect.top() < found->rect.top()) {
            found = &t;
        }
    }
    return found ? found->text.trimmed() : u"<nichts unter „%1“>"_s.arg(column);
}

// One month's hours are one figure on every screen and paper: the month's
// hour of employee 7 everywhere his month is summed, and object 10's ten
// minutes everywhere that object's month is. The sums are made of the
// recorded hours and rounded once, where they are shown: the month list of
// the objects prints six rows of 0,17 Std and under them the hour the
// employee worked, not 1,02.
TEST_F(MonthHours, EveryViewAndPrintOfTheMonthShowsTheSameHours) {
    showForm();
    TF_Zeiterf1 archiveBrowser(kDay);
    formtest::ShowActive(archiveBrowser);
    auto persons = view(ZeiterfPDeclaration(), 7);
    auto objects = view(ZeiterfODeclaration(), 10);

    const auto personList = paperOf(*persons, u"sbtnPreviewList"_s, u"TQRZeitSumPM"_s);
    const auto personDetail = paperOf(*persons, u"sbtnPreviewObjekt"_s, u"TQRZeitSumPD"_s);
    const auto objectList = paperOf(*objects, u"sbtnPreviewList"_s, u"TQRZeitSumOM"_s);
    const auto objectDetail = paperOf(*objects, u"sbtnPreviewObjekt"_s, u"TQRZeitSumOD"_s);

    const QString hour = u"1,00 Std"_s;
    const QString tenMinutes = u"0,17 Std"_s;
    const struct {
        const char* where;
        QString shown;
        QString expected;
    } figures[] = {
        {"Zeiterfassung, Monatssummen", form->sumHoursText(9), hour},
        {"Zeiterfassung (Ablage), Monatssummen", archiveBrowser.sumPanel().hoursText(9), hour},
        {"Arbeitszeit Mitarbeiter, BERG", persons->sumPanel().hoursText(9), hour},
        {"Personal-Zeiten: BERG", readUnder(personList, u"Gesamt"_s, u"BERG"_s), hour},
        {"Personal-Zeiten: Gesamtsummen", readUnder(personList, u"Gesamt"_s, u"Gesamtsummen"_s),
         hour},
        {"PersonalArbeitszeiten BERG: Summe", readUnder(personDetail, u"Gesamt"_s), hour},
        {"Objekt-Zeiten: Gesamtsummen", readUnder(objectList, u"Gesamt"_s, u"Gesamtsummen"_s),
         hour},
        {"Arbeitszeit Objekte, HAUS A", objects->sumPanel().hoursText(9), tenMinutes},
        {"Objekt-Zeiten: HAUS A", readUnder(objectList, u"Gesamt"_s, u"HAUS A"_s), tenMinutes},
        {"Objekt-Zeiten: HAUS F", readUnder(objectList, u"Gesamt"_s, u"HAUS F"_s), tenMinutes},
        {"Objekt-Arbeitszeiten HAUS A: Summe", readUnder(objectDetail, u"Gesamt"_s), tenMinutes},
        {"PersonalArbeitszeiten BERG: HAUS A", readUnder(personDetail, u"Stunden"_s, u"HAUS A"_s),
         tenMinutes},
    };
    for (const auto& f : figures)
        EXPECT_EQ(f.shown, f.expected) << f.where;
    // The cost of a visit is its entry's cents: 3,33 each, 19,98 in all.
    EXPECT_EQ(persons->sumPanel().costsText(9), form->sumCostsText(9));
}

} // namespace
