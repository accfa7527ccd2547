#include "core/data/documentrules/deliverynotelinkrepair.h"

#include "core/messages/syslog.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/table/values.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QStringList>
#include <algorithm>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString kNotes = u"LSkopf.DB"_s;
const QString kNoteLines = u"LSsatz.DB"_s;

QString text(const table::Field& field) {
    return field.asStringOr(QString()).trimmed();
}

} // namespace

namespace {

// A note with a link, and the invoices whose lines bill it.
struct LinkedNote {
    int id = 0;
    QString nr;
    int objekt = 0;
    QString rechNr;
    int buchung = 0;
    // Indexes into the invoices: those with a line that names the note, and
    // those with an open item's line only keyed to one of its lines (the
    // link it has stays, none is made to it).
    QList<int> billedBy, keyedBy;
};

// An invoice wherever it is now; only one of the invoice table has a key
// that a note may keep.
struct Invoice {
    QString nr;
    QDate date;
    int objekt = 0;
    int key = 0;
    int place = 0; // 0 archive, 1 open items, 2 invoice table: later places are newer
};

struct NoteLine {
    int note = 0; // index into the notes
    QString srcNr;
};

class LinkCheck {
public:
    explicit LinkCheck(const std::shared_ptr<table::Database>& db) : m_db(db) {}

    void readNotes() {
        table::Table notes(m_db, kNotes);
        notes.open();
        const table::Field& buchung = notes.field(u"R_Buchung"_s);
        const table::Field& rechNr = notes.field(u"R_RechNr"_s);
        for (notes.first(); !notes.eof() && !notes.isEmpty(); notes.next()) {
            LinkedNote n;
            n.buchung = buchung.asIntegerOr(0);
            n.rechNr = text(rechNr);
            if (n.buchung == 0 && n.rechNr.isEmpty())
                continue;
            n.id = notes.field(u"R_ID"_s).asIntegerOr(0);
            n.nr = text(notes.field(u"R_Nr"_s));
            n.objekt = notes.field(u"R_ObjektNr"_s).asIntegerOr(0);
            m_noteById.insert(n.id, int(m_notes.size()));
            m_noteByNr.insert(n.nr, int(m_notes.size()));
            m_notes.push_back(n);
        }
        if (m_notes.empty())
            return;
        table::Table lines(m_db, kNoteLines);
        lines.open();
        for (lines.first(); !lines.eof() && !lines.isEmpty(); lines.next()) {
            const auto note = m_noteById.constFind(lines.field(u"S_Ref"_s).asIntegerOr(0));
            if (note != m_noteById.cend())
                m_noteLines.insert(lines.field(u"S_ID"_s).asIntegerOr(0),
                                   {*note, text(lines.field(u"S_SrcNr"_s))});
        }
    }
    bool anyLinked() const { return !m_notes.empty(); }

    // The invoices of one place and the notes their lines bill.
    void readInvoices(const std::shared_ptr<table::Database>& db, const QString& heads,
                      const QString& lineTable, int place) {
        if (!db || !db->exists(heads) || !db->exists(lineTable))
            return;
        QHash<int, int> byKey;
        {
            table::Table t(db, heads);
            t.open();
            const table::Field& date = t.field(u"R_DatumDruck"_s);
            for (t.first(); !t.eof() && !t.isEmpty(); t.next()) {
                Invoice i;
                i.nr = text(t.field(u"R_Nr"_s));
                i.date = date.asDateOr(QDate());
                i.objekt = t.field(u"R_ObjektNr"_s).asIntegerOr(0);
                const int key = t.field(u"R_ID"_s).asIntegerOr(0);
                if (place == 2)
                    i.key = key;
                i.place = place;
                byKey.insert(key, int(m_invoices.size()));
                m_invoiceByNr.insert(i.nr, int(m_invoices.size()));
                m_invoices.push_back(i);
            }
        }
        table::Table lines(db, lineTable);
        lines.open();
        const table::Field* quelle = lines.findField(u"S_Quelle"_s);
        const table::Field* sourceNr = lines.findField(u"S_QuellNr"_s);
        const table::Field& refId = lines.field(u"S_RefID"_s);
        const table::Field& srcNr = lines.field(u"S_SrcNr"_s);
        const table::Field& ref = lines.field(u"S_Ref"_s);
        for (lines.first(); !lines.eof() && !lines.isEmpty(); lines.next()) {
            const auto invoice = byKey.constFind(ref.asIntegerOr(0));
            if (invoice == byKey.cend())
                continue;
            int note = -1;
            bool sure = true;
            if (quelle && !quelle->isNull()) {
                if (quelle->asInteger() == 4 && sourceNr)
                    note = m_noteByNr.value(text(*sourceNr), -1);
            } else if (const auto line = m_noteLines.constFind(refId.asIntegerOr(0));
                       line != m_noteLines.cend() &&
                       m_notes[line->note].objekt == m_invoices[*invoice].objekt) {
                note = line->note;
                sure = line->srcNr == text(srcNr);
            }
            if (note < 0)
                continue;
            LinkedNote& n = m_notes[note];
            if (!n.keyedBy.contains(*invoice))
                n.keyedBy.append(*invoice);
            if (sure && !n.billedBy.contains(*invoice))
                n.billedBy.append(*invoice);
        }
    }

    // What each note's lines say, written in one transaction; the log lines.
    QStringList repair() {
        struct Change {
            int note;
            int invoice; // -1: the link goes
            QString log;
        };
        std::vector<Change> changes;
        for (int i = 0; i < int(m_notes.size()); ++i)
            if (auto change = changeOf(m_notes[i]))
                changes.push_back({i, change->first, change->second});
        QStringList log;
        if (changes.empty())
            return log;
        table::Transaction tx(*m_db);
        table::Table notes(m_db, kNotes);
        notes.open();
        for (const Change& c : changes) {
            if (!notes.locate({u"R_ID"_s}, {m_notes[c.note].id}))
                continue;
            notes.edit();
            if (c.invoice >= 0) {
                link(notes, m_invoices[c.invoice]);
            } else {
                notes.field(u"R_Buchung"_s).setValue(0);
                notes.field(u"R_RechNr"_s).clear();
                notes.field(u"R_BuchDat"_s).clear();
            }
            notes.post();
            log << c.log;
        }
        tx.commit();
        return log;
    }

private:
    // The invoice the note is to name (-1: none) and the log line; nothing
    // when its link holds.
    std::optional<std::pair<int, QString>> changeOf(const LinkedNote& n) const {
        const QList<int> named = namedInvoices(n);
        const auto billing =
            std::ranges::find_if(named, [&n](int i) { return n.keyedBy.contains(i); });
        // A bare key is never followed: it only gets the number of the
        // invoice that bills the note.
        if (n.rechNr.isEmpty()) {
            if (n.billedBy.isEmpty())
                return std::nullopt;
            const int to = billing != named.end() ? *billing : latest(n.billedBy);
            return std::pair(to, u"Lieferschein %1: Rechnungsnummer %2 nachgetragen"_s.arg(
                                     n.nr, m_invoices[to].nr));
        }
        if (billing != named.end())
            return std::nullopt;
        if (!n.billedBy.isEmpty()) {
            const int last = latest(n.billedBy);
            return std::pair(last, u"Lieferschein %1: Rechnung %2 berechnet ihn nicht, verbunden "
                                   u"mit Rechnung %3"_s.arg(n.nr, n.rechNr, m_invoices[last].nr));
        }
        // A final number found nowhere may name an invoice kept where this
        // client does not look; a provisional one would name the next
        // invoice given the same key.
        if (named.isEmpty() && !n.rechNr.startsWith(u'*'))
            return std::nullopt;
        return std::pair(-1, u"Lieferschein %1: keine Rechnung berechnet ihn, der Bezug auf "
                             u"Rechnung %2 wurde entfernt"_s.arg(n.nr, n.rechNr));
    }
    QList<int> namedInvoices(const LinkedNote& n) const {
        if (!n.rechNr.isEmpty())
            return m_invoiceByNr.values(n.rechNr);
        QList<int> keyed;
        for (int i = 0; i < int(m_invoices.size()); ++i)
            if (m_invoices[i].key != 0 && m_invoices[i].key == n.buchung)
                keyed.append(i);
        return keyed;
    }
    int latest(const QList<int>& invoices) const {
        int best = invoices.front();
        const auto order = [this](int i) {
            const Invoice& v = m_invoices[i];
            return std::tuple(v.date, v.place, v.nr);
        };
        for (int i : invoices)
            if (order(best) < order(i))
                best = i;
        return best;
    }
    static void link(table::Table& note, const Invoice& invoice) {
        note.field(u"R_RechNr"_s).setValue(invoice.nr);
        if (invoice.date.isValid())
            note.field(u"R_BuchDat"_s).setValue(invoice.date);
        else
            note.field(u"R_BuchDat"_s).clear();
        if (invoice.key != 0)
            note.field(u"R_Buchung"_s).setValue(invoice.key);
    }

    std::shared_ptr<table::Database> m_db;
    std::vector<LinkedNote> m_notes;
    QHash<int, int> m_noteById;
    QHash<QString, int> m_noteByNr;
    QHash<int, NoteLine> m_noteLines;
    std::vector<Invoice> m_invoices;
    QMultiHash<QString, int> m_invoiceByNr;
};

QString sqlName(const QString& tableName) {
    return table::quoted(table::physicalName(tableName));
}

// Whether a note names an invoice of the working database whose lines do
// not bill it, or a provisional number no invoice has: asked of the engine
// by the indexes, so that opening a client whose links hold walks no table.
bool anyLinkToCheck(table::Database& db) {
    for (const char* table : {"Rechkopf.DB", "Rechsatz.db", "OpKopf.DB", "OPSatz.db"})
        if (!db.exists(QLatin1String(table)))
            return true;
    return db
        .selectValue(u"SELECT 1 FROM %1 n WHERE TRIM(COALESCE(n.R_RechNr, '')) <> '' AND ("
                     u"EXISTS (SELECT 1 FROM %2 h WHERE h.R_Nr = TRIM(n.R_RechNr) AND NOT EXISTS ("
                     u"SELECT 1 FROM %3 s WHERE s.S_Ref = h.R_ID AND s.S_Quelle = 4 AND "
                     u"TRIM(s.S_QuellNr) = TRIM(n.R_Nr))) OR "
                     u"EXISTS (SELECT 1 FROM %4 h WHERE h.R_Nr = TRIM(n.R_RechNr) AND NOT EXISTS ("
                     u"SELECT 1 FROM %5 s JOIN %6 l ON l.S_ID = s.S_RefID "
                     u"WHERE s.S_Ref = h.R_ID AND l.S_Ref = n.R_ID)) OR "
                     u"(TRIM(n.R_RechNr) LIKE '*%' AND NOT EXISTS ("
                     u"SELECT 1 FROM %2 h WHERE h.R_Nr = TRIM(n.R_RechNr)))) LIMIT 1"_s.arg(
                         sqlName(kNotes), sqlName(u"Rechkopf.DB"_s), sqlName(u"Rechsatz.db"_s),
                         sqlName(u"OpKopf.DB"_s), sqlName(u"OPSatz.db"_s), sqlName(kNoteLines)))
        .isValid();
}

} // namespace

int RepairDeliveryNoteInvoiceLinks(const std::shared_ptr<table::Database>& db,
                                   const std::shared_ptr<table::Database>& archive) {
    if (!db->exists(kNotes) || !db->exists(kNoteLines) || !anyLinkToCheck(*db))
        return 0;
    LinkCheck check(db);
    check.readNotes();
    if (!check.anyLinked())
        return 0;
    check.readInvoices(db, u"Rechkopf.DB"_s, u"Rechsatz.db"_s, 2);
    check.readInvoices(db, u"OpKopf.DB"_s, u"OPSatz.db"_s, 1);
    check.readInvoices(archive, u"Rechkopf.DB"_s, u"Rechsatz.db"_s, 0);
    const QStringList log = check.repair();
    for (const QString& line : log)
        WriteLog(line);
    return int(log.size());
}
