#include "commercial/documents/documenttables.h"

#include "commercial/documents/documentsums.h"
#include "commercial/documents/positiontable.h"
#include "commercial/documents/vatrates.h"
#include "core/data/dbhelpers.h"
#include "platform/errors.h"
#include "platform/table/backend.h"
#include "platform/table/table.h"
#include "platform/table/values.h"

#include <QDate>
#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <numeric>

namespace {

TDateTime DateField(table::Table& tab, const QString& name) {
    table::Field& field = tab.field(name);
    return field.isNull() ? EmptyDate : DateTimeOfDate(field.asDate());
}

// The offer values of a line, by field name.
struct OfferField {
    const char* name;
    double TDocumentLine::*member;
};
const OfferField kOfferFields[] = {
    {"S_Intervallpreis", &TDocumentLine::Intervallpreis},
    {"S_Gesamtpreis", &TDocumentLine::Gesamtpreis},
    {"S_IntervallKosten", &TDocumentLine::IntervallKosten},
    {"S_GesamtKosten", &TDocumentLine::GesamtKosten},
    {"S_IntervallZeit", &TDocumentLine::IntervallZeit},
    {"S_Gesamtzeit", &TDocumentLine::Gesamtzeit},
};

} // namespace

// The fields a recalculation reads of every line, resolved once for all lines.
struct DocumentLineFields {
    DocumentLineFields(table::Table& lines, bool isOffer)
        : id(lines.field(QStringLiteral("S_ID"))), ref(lines.field(QStringLiteral("S_Ref"))),
          posNr(lines.findField(QStringLiteral("S_PosNr"))),
          posArt(lines.field(QStringLiteral("S_PosArt"))),
          code(lines.field(QStringLiteral("S_MwstKz"))),
          mwst(lines.findField(QStringLiteral("S_Mwst"))),
          mwstBetrag(lines.findField(QStringLiteral("S_MwstBetrag"))),
          netto(lines.findField(QStringLiteral("S_Netto"))),
          brutto(lines.findField(QStringLiteral("S_Brutto"))) {
        if (isOffer)
            for (const OfferField& f : kOfferFields)
                offer.push_back(lines.findField(QString::fromLatin1(f.name)));
    }
    table::Field &id, &ref;
    table::Field* posNr;
    table::Field &posArt, &code;
    table::Field *mwst, *mwstBetrag, *netto, *brutto;
    std::vector<table::Field*> offer; // as kOfferFields
};

namespace {

using LineFields = DocumentLineFields;

TDocumentLine ReadLine(const LineFields& fields) {
    TDocumentLine line;
    // Incoming-invoice lines have no position numbers: they keep their order.
    line.PosNr = GetFieldIntOrDefault(fields.posNr, 0);
    line.PosArt = fields.posArt.asIntegerOr(PosArtNormal);
    if (!fields.code.isNull())
        line.MwstKz = fields.code.asInteger();
    line.Mwst = GetFieldFloatOrDefault(fields.mwst, 0.0);
    line.MwstBetrag = GetFieldFloatOrDefault(fields.mwstBetrag, 0.0);
    line.Netto = GetFieldFloatOrDefault(fields.netto, 0.0);
    line.Brutto = GetFieldFloatOrDefault(fields.brutto, 0.0);
    for (std::size_t i = 0; i < fields.offer.size(); ++i)
        line.*kOfferFields[i].member = GetFieldFloatOrDefault(fields.offer[i], 0.0);
    return line;
}

bool SameAmounts(const TDocumentLine& a, const TDocumentLine& b) {
    bool same = a.Mwst == b.Mwst && a.MwstBetrag == b.MwstBetrag && a.Netto == b.Netto &&
                a.Brutto == b.Brutto;
    for (const OfferField& f : kOfferFields)
        same = same && a.*f.member == b.*f.member;
    return same;
}

void WriteLine(table::Table& lines, const TDocumentLine& line, bool isOffer) {
    lines.edit();
    WriteLineAmounts(lines, line, isOffer);
    lines.post();
}

} // namespace

void WriteLineAmounts(table::Table& lines, const TDocumentLine& line, bool isOffer) {
    SetFieldIfPresent(lines, QStringLiteral("S_Mwst"), line.Mwst);
    SetFieldIfPresent(lines, QStringLiteral("S_MwstBetrag"), line.MwstBetrag);
    SetFieldIfPresent(lines, QStringLiteral("S_Netto"), line.Netto);
    SetFieldIfPresent(lines, QStringLiteral("S_Brutto"), line.Brutto);
    if (isOffer)
        for (const OfferField& f : kOfferFields)
            SetFieldIfPresent(lines, QString::fromLatin1(f.name), line.*f.member);
}

namespace {

// The lines of a document as read for its recalculation, in the order read.
struct ReadLines {
    std::vector<int> ids;
    std::vector<TDocumentLine> lines;
};

// Sums the lines in position order, writes the lines whose amounts change
// through the cursor lines() gives (opened only when one changes) and the
// sums into the head. The lines are put into position order first (order:
// their positions in read; empty when they stand in it already) and take
// their new amounts.
TDocumentSums applySums(ReadLines& read, const std::vector<std::size_t>& order,
                        const std::function<table::Table&()>& lines, table::Table& head,
                        const std::array<double, 3>& rates, bool withRates, bool isOffer) {
    if (!order.empty()) {
        ReadLines sorted;
        sorted.ids.reserve(order.size());
        sorted.lines.reserve(order.size());
        for (std::size_t index : order) {
            sorted.ids.push_back(read.ids[index]);
            sorted.lines.push_back(std::move(read.lines[index]));
        }
        read = std::move(sorted);
    }
    // Only subtotal lines take new amounts, and normal lines with the rates:
    // their amounts before are kept to find those that change.
    std::vector<std::pair<std::size_t, TDocumentLine>> before;
    for (std::size_t i = 0; i < read.lines.size(); ++i) {
        const int kind = read.lines[i].PosArt;
        if (kind == PosArtZwisumme || (withRates && kind == PosArtNormal))
            before.emplace_back(i, read.lines[i]);
    }

    const TDocumentSums sums = RecalcDocument(read.lines, rates, withRates, isOffer);

    for (const auto& [i, old] : before) {
        if (SameAmounts(read.lines[i], old))
            continue;
        table::Table& cursor = lines();
        if (!cursor.locate({QStringLiteral("S_ID")}, {read.ids[i]}))
            throw DbError(
                QStringLiteral("Die Position wurde von einem anderen Benutzer gelöscht."));
        WriteLine(cursor, read.lines[i], isOffer);
    }

    if (head.state() == table::TableState::Browse)
        head.edit();
    static const char* const kNetto[] = {"R_Netto0", "R_Netto1", "R_Netto2"};
    static const char* const kMwst[] = {"R_Mwst0", "R_Mwst1", "R_Mwst2"};
    for (std::size_t code = 0; code < 3; ++code) {
        SetFieldIfPresent(head, QString::fromLatin1(kNetto[code]), sums.NettoPerCode[code]);
        SetFieldIfPresent(head, QString::fromLatin1(kMwst[code]), sums.MwstPerCode[code]);
    }
    SetFieldIfPresent(head, QStringLiteral("R_Netto"), sums.Netto);
    SetFieldIfPresent(head, QStringLiteral("R_Mwst"), sums.Mwst);
    SetFieldIfPresent(head, QStringLiteral("R_Brutto"), sums.Brutto);
    if (isOffer) {
        SetFieldIfPresent(head, QStringLiteral("R_CalcBetragInt"), sums.CalcBetragInt);
        SetFieldIfPresent(head, QStringLiteral("R_CalcBetragEinsatz"), sums.CalcBetragEinsatz);
        SetFieldIfPresent(head, QStringLiteral("R_CalczeitInt"), sums.CalczeitInt);
        SetFieldIfPresent(head, QStringLiteral("R_CalczeitEinsatz"), sums.CalczeitEinsatz);
        SetFieldIfPresent(head, QStringLiteral("KostenIntervall"), sums.KostenIntervall);
        SetFieldIfPresent(head, QStringLiteral("KostenEinsatz"), sums.KostenEinsatz);
        SetFieldIfPresent(head, QStringLiteral("GewinnIntervall"), sums.GewinnIntervall);
        SetFieldIfPresent(head, QStringLiteral("GewinnEinsatz"), sums.GewinnEinsatz);
    }
    return sums;
}

bool isOfferLines(const QString& tableName) {
    return tableName.compare(QStringLiteral("AngSatz.DB"), Qt::CaseInsensitive) == 0;
}

std::array<double, 3> ratesOfHead(table::Table& head, const std::vector<TVatRateRow>& vatRates,
                                  TDateTime today) {
    const TDateTime date =
        DocumentVatDate(DateField(head, QStringLiteral("R_DatumDruck")),
                        DateField(head, QStringLiteral("R_DatumErstell")), today);
    return VatRatesAt(vatRates, date);
}

WrittenDocumentLines* g_writtenLines = nullptr;

// The lines the run in scope wrote, when they are every line of the document
// headId of lineTable as it stands: nullptr otherwise.
WrittenDocumentLines* writtenLinesOf(table::Database& db, const QString& lineTable, int headId,
                                     qint64 lineCount) {
    WrittenDocumentLines* written = g_writtenLines;
    if (!written || written->headId != headId ||
        table::physicalName(written->lineTable)
                .compare(table::physicalName(lineTable), Qt::CaseInsensitive) != 0)
        return nullptr;
    if (written->changesAfter != db.connection().totalChanges() ||
        qint64(written->lines.size()) != lineCount || written->ids.size() != written->lines.size())
        return nullptr;
    return written;
}

} // namespace

WrittenLineReader::WrittenLineReader(table::Table& lines)
    : m_fields(std::make_unique<DocumentLineFields>(lines, isOfferLines(lines.tableName()))) {}

WrittenLineReader::~WrittenLineReader() = default;

void WrittenLineReader::addCurrent(WrittenDocumentLines& written) const {
    written.ids.push_back(m_fields->id.asInteger());
    written.lines.push_back(ReadLine(*m_fields));
}

SumsTakeWrittenLines::SumsTakeWrittenLines(WrittenDocumentLines* written)
    : m_outer(g_writtenLines) {
    g_writtenLines = written;
}

SumsTakeWrittenLines::~SumsTakeWrittenLines() {
    g_writtenLines = m_outer;
}

TDocumentSums RecalcDocumentTables(table::Table& lines, table::Table& head,
                                   const std::vector<TVatRateRow>& vatRates, TDateTime today,
                                   bool withRates) {
    const bool isOffer = isOfferLines(lines.tableName());
    const std::array<double, 3> rates = ratesOfHead(head, vatRates, today);
    const int headId = head.field(QStringLiteral("R_ID")).asInteger();

    if (lines.state() != table::TableState::Browse)
        lines.post();
    const bool hadLine = !lines.isEmpty();
    const int currentId = hadLine ? lines.field(QStringLiteral("S_ID")).asInteger() : 0;
    ReadLines read;
    const LineFields fields(lines, isOffer);
    for (lines.first(); !lines.eof(); lines.next()) {
        if (fields.ref.asInteger() != headId)
            continue;
        read.ids.push_back(fields.id.asInteger());
        read.lines.push_back(ReadLine(fields));
    }
    // Position-number order, lines of equal number in the order read.
    std::vector<std::size_t> order(read.lines.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return read.lines[a].PosNr < read.lines[b].PosNr;
    });
    const TDocumentSums sums = applySums(
        read, order, [&]() -> table::Table& { return lines; }, head, rates, withRates, isOffer);
    if (hadLine)
        lines.locate({QStringLiteral("S_ID")}, {currentId});
    return sums;
}

TDocumentSums RecalcStoredDocument(const QString& databaseName, const QString& lineTable,
                                   table::Table& head, const std::vector<TVatRateRow>& vatRates,
                                   TDateTime today, bool withRates) {
    const auto db = table::aliases::database(databaseName);
    const table::TableDef def = db->tableDef(lineTable);
    const bool isOffer = isOfferLines(def.name);
    const std::array<double, 3> rates = ratesOfHead(head, vatRates, today);
    const int headId = head.field(QStringLiteral("R_ID")).asInteger();

    // One statement reads what the sums need of every line, walking the
    // document's index in position order.
    QStringList columns{QStringLiteral("S_ID"),     QStringLiteral("S_PosNr"),
                        QStringLiteral("S_PosArt"), QStringLiteral("S_MwstKz"),
                        QStringLiteral("S_Mwst"),   QStringLiteral("S_MwstBetrag"),
                        QStringLiteral("S_Netto"),  QStringLiteral("S_Brutto")};
    if (isOffer)
        for (const OfferField& f : kOfferFields)
            columns.append(QString::fromLatin1(f.name));
    QStringList selected;
    for (const QString& c : columns) {
        const bool present = std::any_of(def.fields.begin(), def.fields.end(), [&](const auto& f) {
            return f.name.compare(c, Qt::CaseInsensitive) == 0;
        });
        selected.append(present ? table::quoted(c) : QStringLiteral("NULL"));
    }
    const QString ref = DocumentRefSql(def);
    ReadLines read;
    std::vector<std::pair<bool, qint64>> keys; // a null key first, as the engine orders it
    // How many lines the document has: room for all of them at once (a long
    // document's lines are not moved again and again into ever larger blocks
    // of fresh memory), and whether the lines a run wrote are all there are.
    const qint64 lineCount = DocumentLineCount(*db, def, headId);
    keys.reserve(size_t(lineCount));
    if (WrittenDocumentLines* written = writtenLinesOf(*db, lineTable, headId, lineCount)) {
        // A run that has just written every line knows them: taken over, not
        // read again (and not taken a second time).
        read.ids = std::move(written->ids);
        read.lines = std::move(written->lines);
        written->ids.clear();
        written->lines.clear();
        for (const int id : read.ids)
            keys.emplace_back(true, id);
    } else {
        read.ids.reserve(size_t(lineCount));
        read.lines.reserve(size_t(lineCount));
        table::StatementUse s(
            db->connection().cached(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %4")
                                        .arg(selected.join(QStringLiteral(", ")),
                                             table::quoted(table::physicalName(def.name)), ref,
                                             DocumentLineOrderSql(def))));
        s->bindInt64(1, headId);
        while (s->step()) {
            const table::Cell id = s->cell(0);
            keys.emplace_back(!id.isNull(), id.int64());
            read.ids.push_back(int(id.int64()));
            TDocumentLine& line = read.lines.emplace_back();
            line.PosNr = int(s->cell(1).int64());
            const table::Cell posArt = s->cell(2);
            line.PosArt = posArt.isNull() ? PosArtNormal : int(posArt.int64());
            if (const table::Cell code = s->cell(3); !code.isNull())
                line.MwstKz = int(code.int64());
            line.Mwst = s->cell(4).real();
            line.MwstBetrag = s->cell(5).real();
            line.Netto = s->cell(6).real();
            line.Brutto = s->cell(7).real();
            if (isOffer)
                for (std::size_t i = 0; i < std::size(kOfferFields); ++i)
                    line.*kOfferFields[i].member = s->cell(8 + int(i)).real();
        }
    }
    // Position-number order, lines of equal number in key order (as a cursor
    // on the key would read them). The index gives that order as a rule;
    // they are sorted only when it does not (a key that is not the row id).
    const auto before = [&](std::size_t a, std::size_t b) {
        const int posA = read.lines[a].PosNr;
        const int posB = read.lines[b].PosNr;
        return posA != posB ? posA < posB : keys[a] < keys[b];
    };
    std::vector<std::size_t> order;
    for (std::size_t i = 1; i < keys.size() && order.empty(); ++i)
        if (before(i, i - 1)) {
            order.resize(keys.size());
            std::iota(order.begin(), order.end(), std::size_t(0));
            std::stable_sort(order.begin(), order.end(), before);
        }
    std::unique_ptr<table::Table> cursor;
    return applySums(
        read, order,
        [&]() -> table::Table& {
            if (!cursor)
                cursor = OpenTempTable(databaseName, lineTable);
            return *cursor;
        },
        head, rates, withRates, isOffer);
}
