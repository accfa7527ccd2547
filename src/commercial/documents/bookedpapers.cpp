#include "commercial/documents/bookedpapers.h"

#include "core/data/dbhelpers.h"
#include "core/data/searchcursor.h"
#include "platform/errors.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/table/values.h"

#include <QList>
#include <utility>

using table::Table;

namespace {

// Bit 1 of R_Buchung: booked with its final number (invoices and credit notes alike).
constexpr int kBookedBit = 1;

QList<std::pair<QString, int>>& rebooked() {
    static QList<std::pair<QString, int>> papers;
    return papers;
}

bool sameTable(const QString& a, const QString& b) {
    return table::physicalName(a).compare(table::physicalName(b), Qt::CaseInsensitive) == 0;
}

} // namespace

const BookedPaperKind& InvoicePaper() {
    static const BookedPaperKind kind{QStringLiteral("Rechkopf.DB"), QStringLiteral("Rechnung"),
                                      QStringLiteral("Rechnungen")};
    return kind;
}

const BookedPaperKind& CreditNotePaper() {
    static const BookedPaperKind kind{QStringLiteral("GSkopf.DB"), QStringLiteral("Gutschrift"),
                                      QStringLiteral("Gutschriften")};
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
    if ((headValue("R_Buchung").toInt() & kBookedBit) == 0)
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
