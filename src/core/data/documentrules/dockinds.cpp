/*
 * Maps the document codes to their head and line tables, number counters, mask fields, journal
 * kinds and captions. TDocKind indexes kKinds directly after normalizing. Counter codes are
 * matched by scanning kCounters. TDocSource is reduced to its low four bits and matched in
 * kSources, with the invoice entry used whenever nothing matches.
 */
#include "core/data/documentrules/dockinds.h"

#include "core/messages/messagecatalog.h"

#include <array>

namespace {

// This array is indexed directly by the kind's value, so its entries must stay in enum order 0..6.
// Note that Eingangsrechnung uses counter code 10 even though its kind value is 5.
constexpr std::array<DocKindInfo, 7> kKinds{{
    {TDocKind::Angebot, "Angkopf.DB", 0, "F_FormatNr02", NoJournalKind},
    {TDocKind::Auftrag, "Auftkopf.DB", 1, "F_FormatNr03", NoJournalKind},
    {TDocKind::Rechnung, "Rechkopf.DB", 2, "F_FormatNrRg", 0},
    {TDocKind::Gutschrift, "GSkopf.DB", 3, "F_FormatNr06", 2},
    {TDocKind::Lieferschein, "LSkopf.DB", 4, "F_FormatNr04", NoJournalKind},
    {TDocKind::Eingangsrechnung, "ERkopf.DB", 10, "F_FormatNr05", 3},
    {TDocKind::Bestellung, "bestkopf.db", 6, "F_FormatNr07", NoJournalKind},
}};

struct CounterField {
    int code;
    const char* field;
};

// The codes here are the counterCode values of kKinds. Any other code gets an empty field name.
constexpr std::array<CounterField, 7> kCounters{{
    {0, "F_NextNr02"},
    {1, "F_NextNr03"},
    {2, "F_NextNrRg"},
    {3, "F_NextNr06"},
    {4, "F_NextNr04"},
    {6, "F_NextNr07"},
    {10, "F_NextNr05"},
}};

struct SourceInfo {
    int value;
    quint16 caption; // catalog number
    const char* headTable;
    const char* lineTable;
};

// This entry is also the fallback of sourceInfo.
constexpr SourceInfo kInvoiceSource{2, 65160, "Rechkopf.DB", "Rechsatz.db"};
constexpr std::array<SourceInfo, 7> kSources{{
    {0, 65158, "Angkopf.DB", "AngSatz.DB"},
    {1, 65159, "Auftkopf.DB", "Auftsatz.DB"},
    kInvoiceSource,
    {3, 65161, "LSkopf.DB", "LSsatz.DB"},
    {4, 65162, "OpKopf.DB", "OPSatz.db"},
    {5, 65163, "GSkopf.DB", "GSSatz.DB"},
    {7, 65164, "Rgvkopf.db", "Rgvsatz.db"},
}};

// Caption and tables follow the low four bits; the bit of value 8 and the
// unused 6 mean invoice.
const SourceInfo& sourceInfo(TDocSource source) {
    // Example: ArchiveSource(Lieferschein) is 19, and 19 & 0x0F gives 3, which selects LSkopf.DB.
    // A low value of 6, or of 8 to 15, matches no entry and yields the invoice entry.
    const int low = int(source) & 0x0F;
    for (const SourceInfo& s : kSources)
        if (s.value == low)
            return s;
    return kInvoiceSource;
}

} // namespace

TDocKind NormalizedDocKind(TDocKind kind) {
    const int k = int(kind);
    // For example, a kind value of 9 or -1 becomes Rechnung.
    return k >= 0 && k < int(kKinds.size()) ? kind : TDocKind::Rechnung;
}

const DocKindInfo& GetDocKindInfo(TDocKind kind) {
    return kKinds[std::size_t(NormalizedDocKind(kind))];
}

// The values agree with journalKind for credit notes and incoming invoices. Every kind whose
// journalKind is NoJournalKind gets 0 here.
int RaListeSatzart(TDocKind kind) {
    switch (kind) {
    case TDocKind::Gutschrift:
        return 2;
    case TDocKind::Eingangsrechnung:
        return 3;
    default:
        return 0;
    }
}

QString CounterFieldOf(int counterCode) {
    for (const CounterField& c : kCounters)
        if (c.code == counterCode)
            return QString::fromLatin1(c.field);
    return {};
}

QString GetDocSourceCaption(TDocSource source) {
    return LoadMessage(sourceInfo(source).caption);
}

QString GetDocSourceAlias(TDocSource source) {
    // The alias depends only on the value being 16 or more, while the tables depend on the low
    // bits. So ArchiveSource(Rechnung), which is 18, gives AblageDB with Rechkopf.DB.
    return int(source) >= ArchiveSourceOffset ? QStringLiteral("AblageDB")
                                              : QStringLiteral("LumoDB");
}

QString GetDocSourceKopfTable(TDocSource source) {
    return QString::fromLatin1(sourceInfo(source).headTable);
}

QString GetDocSourceSatzTable(TDocSource source) {
    return QString::fromLatin1(sourceInfo(source).lineTable);
}
