#include "commercial/documents/bookedpapers.h"

#include "core/data/dbhelpers.h"
#include "core/data/documentrules/paperbookingstate.h"
#include "core/data/searchcursor.h"
#include "platform/errors.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/table/values.h"

#include <QList>
#include <algorithm>
#include <cmath>
#include <utility>

using table::Table;

namespace {

QList<std::pair<QString, int>>& rebooked() {
    static QList<std::pair<QString, int>> papers;
    return papers;
}

bool sameTable(const QString& a, const QString& b) {
    return table::physicalName(a).compare(table::physicalName(b), Qt::CaseInsensitive) == 0;
}

// Values of a field as the line holds it and as it is stored: numbers by
// value (a sum computed again may differ in its last binary digit), the
// rest exactly.
bool sameValue(const table::Field& held, const table::Field& stored) {
    if (held.isNull() || stored.isNull())
        return held.isNull() == stored.isNull();
    switch (held.type()) {
    case table::FieldType::Float:
    case table::FieldType::Currency: {
        const double a = held.asFloat();
        const double b = stored.asFloat();
        return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(a));
    }
    default:
        return held.value() == stored.value();
    }
}

// A stored line whose change touches its texts alone: they are no amounts,
// and the texts under the list of papers may be corrected on a booked paper
// too. Everything else must stay as stored.
bool changesOnlyTexts(Table& line) {
    if (line.state() != table::TableState::Edit)
        return false;
    Table stored(line.sharedDatabase(), line.tableName());
    stored.openForSearch();
    if (!stored.locate({QStringLiteral("S_ID")}, {line.field(QStringLiteral("S_ID")).value()}))
        return false;
    for (int i = 0; i < line.fieldCount(); ++i) {
        const table::Field& held = line.field(i);
        if (held.isCalculated() ||
            held.name().compare(QStringLiteral("S_Text"), Qt::CaseInsensitive) == 0 ||
            held.name().compare(QStringLiteral("S_Kurztext"), Qt::CaseInsensitive) == 0)
            continue;
        const table::Field* was = stored.findField(held.name());
        if (!was || !sameValue(held, *was))
            return false;
    }
    return true;
}

} // namespace

const BookedPaperKind& InvoicePaper() {
    static const BookedPaperKind kind{QStringLiteral("Rechkopf.DB"), QStringLiteral("Rechnung"),
                                      QStringLiteral("Rechnungen"), QStringLiteral("Rechnungen"),
                                      QStringLiteral("RechSatz.DB")};
    return kind;
}

const BookedPaperKind& CreditNotePaper() {
    static const BookedPaperKind kind{QStringLiteral("GSkopf.DB"), QStringLiteral("Gutschrift"),
                                      QStringLiteral("Gutschriften"),
                                      QStringLiteral("Gutschriften"), QStringLiteral("GsSatz.DB")};
    return kind;
}

RebookingPaper::RebookingPaper(const QString& headTable, int headId)
    : m_headTable(headTable), m_headId(headId) {
    rebooked().append({headTable, headId});
}

RebookingPaper::~RebookingPaper() {
    QList<std::pair<QString, int>>& papers = rebooked();
    for (qsizetype i = papers.size() - 1; i >= 0; --i)
        if (papers[i].second == m_headId && papers[i].first == m_headTable) {
            papers.removeAt(i);
            return;
        }
}

bool RebookedHere(const QString& headTable, int headId) {
    for (const auto& [table, id] : std::as_const(rebooked()))
        if (id == headId && sameTable(table, headTable))
            return true;
    return false;
}

QString BookedNotPrintedText(const BookedPaperKind& kind, const QStringList& numbers,
                             bool stayMarked) {
    if (numbers.isEmpty())
        return {};
    const bool one = numbers.size() == 1;
    const QString which = one ? QStringLiteral("Die %1 %2 ist verbucht, aber nicht gedruckt.")
                                    .arg(kind.noun, numbers.first())
                              : QStringLiteral("Die %1 %2 sind verbucht, aber nicht gedruckt.")
                                    .arg(kind.nouns, numbers.join(QStringLiteral(", ")));
    const QString again =
        stayMarked ? (one ? QStringLiteral("Sie bleibt markiert: drucken Sie sie bitte mit "
                                           "\"Drucken\" erneut.")
                          : QStringLiteral("Sie bleiben markiert: drucken Sie sie bitte mit "
                                           "\"Drucken\" erneut."))
                   : QStringLiteral("Markieren Sie sie und drucken Sie sie bitte mit \"Drucken\" "
                                    "erneut.");
    return which + u'\r' + again;
}

QString BookedPaperLineText(const BookedPaperKind& kind, const QString& nr, bool deleting) {
    return QStringLiteral("Die %1 %2 ist bereits gebucht und gedruckt; die Position wird nicht %3."
                          "\rÄndern können Sie die %1 über \"Editor\" in der Liste \"%4\": "
                          "dort wird sie neu gebucht.")
        .arg(kind.noun, nr, deleting ? QStringLiteral("gelöscht") : QStringLiteral("gespeichert"),
             kind.list);
}

void RefuseLineOfBookedPaper(Table& line, const BookedPaperKind& kind, bool deleting) {
    const int headId = GetFieldIntOrDefault(line.findField(QStringLiteral("S_Ref")), 0);
    if (headId == 0 || RebookedHere(kind.headTable, headId))
        return;
    // The head as stored now, not as this workstation read it: the booking
    // came from another one.
    table::Database& db = *line.database();
    const auto headValue = [&](const char* field) {
        return db.selectValue(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                  .arg(table::quoted(QString::fromLatin1(field)),
                                       table::quoted(table::physicalName(kind.headTable)),
                                       table::quoted(QStringLiteral("R_ID"))),
                              {headId});
    };
    // Booked, or booked again around an editor (a credit note stands
    // unbooked there meanwhile): a paper the customer holds.
    if (!PaperWasBooked(headValue("R_Buchung").toInt()))
        return;
    if (!deleting && changesOnlyTexts(line))
        return;
    const QString nr = headValue("R_Nr").toString();
    throw RefusedInput(BookedPaperLineText(kind, nr.trimmed(), deleting));
}

void RequirePaperLinesFree(const QString& lineTable, const BookedPaperKind& kind, const QString& nr,
                           int headId) {
    // Lent: a run books many papers, each asks for its lines.
    const LentSearchTable lines(QStringLiteral("LumoDB"), lineTable, QStringLiteral("S_IRef"));
    lines->setRange({headId}, {headId});
    for (lines->first(); !lines->eof() && !lines->isEmpty(); lines->next()) {
        try {
            lines->requireRecordFree();
        } catch (const table::TableError& e) {
            if (e.kind() != table::TableError::RecordLocked)
                throw;
            throw DbError(QStringLiteral("Eine Position der %1 %2 wird an einem anderen "
                                         "Arbeitsplatz bearbeitet; die %1 wird erst gebucht und "
                                         "gedruckt, wenn die Position dort gespeichert oder "
                                         "verworfen ist.\r%3")
                              .arg(kind.noun, nr, e.message()));
        }
    }
}
