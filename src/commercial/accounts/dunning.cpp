/*
 * Builds dunning letters for an open invoice item. It checks whether a dunning may be written,
 * derives the next level and the template and letter file names, and keeps the level field up to
 * date. TDunningPrintTable copies the invoice row into a one-row work table in LumoDB. loadLetter
 * fills that table's R_Text from a saved letter or from the level's template, with placeholders
 * expanded; saveLetter writes the text back to a file, and drop removes the table. create must
 * come first, since the other methods open the table by the name it records.
 */
#include "commercial/accounts/dunning.h"

#include "commercial/documents/textplaceholders.h"
#include "core/data/dbhelpers.h"
#include "core/data/lookups/lookups.h"
#include "core/data/worktables/temptablename.h"
#include "core/data/worktables/worktable.h"
#include "core/files/programdirs.h"
#include "core/messages/messages.h"
#include "core/messages/syslog.h"
#include "core/values/datetimevalue.h"
#include "platform/richtext/rtf.h"
#include "platform/table/database.h"
#include "platform/table/table.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>

using table::FieldType;
using table::Table;

namespace {

const QString kDb = QStringLiteral("LumoDB");
// The item field holding the dunning level already reached; the next letter is one above it.
const QString kLevel = QStringLiteral("O_Mahnungen");

// The field names match those of the invoice item, so create can copy values by name; R_Text
// receives the expanded letter.
table::TableDef printTableDef(const QString& name) {
    const auto text = [](const char* n, int size) {
        return table::FieldDef{QString::fromLatin1(n), FieldType::String, size};
    };
    const auto typed = [](const char* n, FieldType type) {
        return table::FieldDef{QString::fromLatin1(n), type, 0};
    };
    return {name,
            {typed("R_ID", FieldType::Integer),
             text("R_Nr", 20),
             typed("R_KundenNr", FieldType::Integer),
             text("R_KMatch", 40),
             text("R_Kname1", 40),
             text("R_Kname2", 40),
             text("R_Kname3", 40),
             text("R_KPlz", 6),
             text("R_KOrt", 30),
             text("R_KStrasse", 40),
             typed("R_ObjektNr", FieldType::Integer),
             text("R_OMatch", 40),
             text("R_OName1", 40),
             text("R_OName2", 40),
             text("R_OName3", 40),
             text("R_OPlz", 6),
             text("R_OOrt", 30),
             text("R_OStrasse", 40),
             text("R_OFax", 20),
             typed("R_DatumDruck", FieldType::Date),
             typed("R_Netto", FieldType::Currency),
             typed("R_Brutto", FieldType::Currency),
             typed("R_Mwst", FieldType::Currency),
             typed("R_Mwst1", FieldType::Currency),
             typed("R_Mwst2", FieldType::Currency),
             text("R_ZahlBed", 160),
             typed("R_ZahlBedSkonto", FieldType::Float),
             typed("R_ZahlBedSkonto2", FieldType::Float),
             typed("R_ZahlBedTage", FieldType::Smallint),
             typed("R_ZahlBedTage2", FieldType::Smallint),
             typed("R_ZahlBedNettoTage", FieldType::Smallint),
             typed("R_FaelligDatum", FieldType::Date),
             typed("O_ZahlSumme", FieldType::Currency),
             typed("O_OffenSumme", FieldType::Currency),
             typed("O_Mahnungen", FieldType::Smallint),
             text("R_KAnrede", 40),
             text("R_Betreuer", 40),
             table::FieldDef{QStringLiteral("R_Text"), FieldType::FmtMemo, 240}},
            {}};
}

// Empty when no object has this number.
QString objectFax(int objektNr) {
    auto objekte = OpenTempTable(kDb, QStringLiteral("Objekte.DB"));
    return objekte->locate({QStringLiteral("O_Nr")}, {objektNr})
               ? FieldText(*objekte, QStringLiteral("O_Fax"))
               : QString();
}

// Cuts the value to the field's size. For example, a 50-character name stored into R_Kname1 (size
// 40) keeps its first 40 characters.
void setText(Table& row, const QString& field, const QString& value) {
    table::Field& f = row.field(field);
    f.setValue(value.left(f.size()));
}

// Edit, set and post run together inside CancelEditOnError, so a failure surfaces through that
// helper rather than mid-sequence.
void writeLevel(Table& item, int level) {
    CancelEditOnError(item, [&] {
        item.edit();
        item.field(kLevel).setValue(level);
        item.post();
    });
}

// A null field yields the fallback, not a zero date.
TDateTime dateOr(Table& row, const QString& field, TDateTime fallback) {
    const table::Field& f = row.field(field);
    return f.isNull() ? fallback : DateTimeOfDate(f.asDate());
}

// Reads everything from the print row itself, so it must run after create has filled the row. An
// unprinted invoice uses today as its document date. The bank line comes from the first company
// record only if one exists, and the RTF footer is reduced to plain text so BankIdsInText can
// search it.
TDunningValues dunningValues(Table& row) {
    TDunningValues v;
    v.InvoiceNr = FieldText(row, QStringLiteral("R_Nr"));
    v.PaymentTerms = FieldText(row, QStringLiteral("R_ZahlBed"));
    v.Days1 = FieldInt(row, QStringLiteral("R_ZahlBedTage"));
    v.Days2 = FieldInt(row, QStringLiteral("R_ZahlBedTage2"));
    v.NetDays = FieldInt(row, QStringLiteral("R_ZahlBedNettoTage"));
    v.Percent1 = FieldFloat(row, QStringLiteral("R_ZahlBedSkonto"));
    v.Percent2 = FieldFloat(row, QStringLiteral("R_ZahlBedSkonto2"));
    v.Open = FieldFloat(row, QStringLiteral("O_OffenSumme"));
    v.Paid = FieldFloat(row, QStringLiteral("O_ZahlSumme"));
    v.Gross = FieldFloat(row, QStringLiteral("R_Brutto"));
    v.DueDate = dateOr(row, QStringLiteral("R_FaelligDatum"), EmptyDate);
    v.DocDate = dateOr(row, QStringLiteral("R_DatumDruck"), DateTimeOfDate(QDate::currentDate()));
    v.LetterDate = DateTimeOfDate(QDate::currentDate()); // the date the letter prints
    v.Salutation = DunningSalutation(FieldText(row, QStringLiteral("R_KAnrede")));
    auto firma = OpenTempTable(kDb, QStringLiteral("Firmen.DB"));
    firma->first();
    if (!firma->eof())
        v.BankLine =
            DunningBankLine(FieldText(*firma, QStringLiteral("F_BankName")),
                            FieldText(*firma, QStringLiteral("F_Blz")),
                            FieldText(*firma, QStringLiteral("F_KontoNr")),
                            richtext::plainTextOfRtf(
                                FieldText(*firma, QStringLiteral("F_REBrieffussRg")).toLatin1()));
    return v;
}

} // namespace

// The checks run in a fixed order: a settled invoice is refused, then a customer with a dunning
// block (customer 0 skips this check). An invoice due today or later gets the specific question,
// and any other invoice gets the general confirmation. The result is true only after a yes.
bool MayWriteDunning(Table& item, const QDate& today) {
    if (GetFieldBoolOrDefault(item.findField(QStringLiteral("O_Erledigt")), false)) {
        ShowError(QStringLiteral("Die Rechnung ist bereits erledigt!"));
        return false;
    }
    const int kunde = FieldInt(item, QStringLiteral("R_KundenNr"));
    if (kunde != 0 && GetKundeMahnsperre(kunde)) {
        ShowError(QStringLiteral("Für den Kunden ist eine Mahnsperre eingerichtet!\rUm eine "
                                 "Mahnung schreiben zu können, müssen Sie die\rMahnsperre in der "
                                 "Kundenverwaltung deaktivieren."));
        return false;
    }
    const table::Field& due = item.field(QStringLiteral("R_FaelligDatum"));
    if (!due.isNull() && due.asDate() >= today)
        return AskYesNo(QStringLiteral("Die Rechnung %1 ist erst am %2 fällig. Trotzdem mahnen?")
                            .arg(FieldText(item, QStringLiteral("R_Nr")),
                                 due.asDate().toString(QStringLiteral("dd.MM.yyyy"))));
    return AskYesNo(QStringLiteral("Möchten Sie wirklich eine Mahnung schreiben?"));
}

// An empty or blank customer salutation falls back to the general greeting.
QString DunningSalutation(const QString& customerSalutation) {
    const QString text = customerSalutation.trimmed();
    return text.isEmpty() ? QStringLiteral("Sehr geehrte Damen und Herren,") : text;
}

namespace {

// ISO 13616: the IBAN with its first four characters moved to the end,
// letters as 10 to 35, leaves 1 in the division by 97.
bool ibanChecks(const QString& iban) {
    // Shorter or longer strings fail before the check digits are computed.
    if (iban.size() < 15 || iban.size() > 34)
        return false;
    const QString moved = iban.mid(4) + iban.left(4);
    int rest = 0;
    for (const QChar c : moved) {
        int value = 0;
        if (c.isDigit())
            value = c.digitValue();
        else if (c >= u'A' && c <= u'Z')
            value = c.unicode() - u'A' + 10;
        else
            return false;
        // A letter stands for two decimal digits, hence the shift by 100. Reducing after each
        // character keeps rest below 97. For example, "12A" gives 1, then 12, then 12*100+10 =
        // 1210, and 1210 % 97 = 46.
        rest = (value >= 10 ? rest * 100 : rest * 10) + value;
        rest %= 97;
    }
    return rest == 1;
}

// The words after the first "marker" (case ignored, a ":" after it allowed).
QStringList wordsAfter(const QString& text, const QString& marker) {
    // Words are split at whitespace, middle dots, pipes, semicolons and commas, as footers
    // separate their entries.
    static const QRegularExpression separators(QStringLiteral("[\\s\\x{00B7}|;,]+"));
    const QStringList words = text.split(separators, Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < words.size(); ++i) {
        QString word = words[i];
        if (word.endsWith(u':'))
            word.chop(1);
        // Only the first occurrence of the marker counts. Without one, the result is empty.
        if (word.compare(marker, Qt::CaseInsensitive) == 0)
            return words.mid(i + 1);
    }
    return {};
}

} // namespace

// Groups are added while they are alphanumeric and the joined length stays within 34. Each time
// the joined text passes the check, Iban is set to the groups so far, joined by single spaces. The
// longest passing prefix therefore wins, and a trailing word that breaks the check is not kept. A
// "BIC" or "SWIFT" caption stops the run.
TBankIds BankIdsInText(const QString& text) {
    TBankIds ids;
    // The IBAN is written in groups: the longest run of groups whose check holds.
    QStringList groups;
    QString joined;
    for (const QString& word : wordsAfter(text, QStringLiteral("IBAN"))) {
        const QString upper = word.toUpper();
        static const QRegularExpression group(QStringLiteral("^[A-Z0-9]{1,34}$"));
        // The next caption ends it ("BIC", "BIC:").
        if (!group.match(upper).hasMatch() || joined.size() + upper.size() > 34 ||
            upper == u"BIC" || upper == u"SWIFT")
            break;
        groups.append(word);
        joined += upper;
        if (ibanChecks(joined))
            ids.Iban = groups.join(u' ');
    }
    const QStringList bic = wordsAfter(text, QStringLiteral("BIC"));
    // Six letters, two letters or digits, and an optional three more: 8 or 11 characters. Only the
    // first word after "BIC" is tested.
    static const QRegularExpression bicForm(QStringLiteral("^[A-Z]{6}[A-Z0-9]{2}([A-Z0-9]{3})?$"));
    if (!bic.isEmpty() && bicForm.match(bic.first().toUpper()).hasMatch())
        ids.Bic = bic.first();
    return ids;
}

// With no bank name, no IBAN and no bank code or account number, the result is empty, not a bare
// caption.
QString DunningBankLine(const QString& bankName, const QString& blz, const QString& kontoNr,
                        const QString& invoiceFooter) {
    const TBankIds ids = BankIdsInText(invoiceFooter);
    QStringList parts;
    if (!bankName.trimmed().isEmpty())
        parts.append(bankName.trimmed());
    if (!ids.Iban.isEmpty()) {
        // A transfer needs the IBAN; the bank code and account number it holds
        // would only repeat it.
        parts.append(QStringLiteral("IBAN ") + ids.Iban);
        if (!ids.Bic.isEmpty())
            parts.append(QStringLiteral("BIC ") + ids.Bic);
    } else {
        if (!blz.trimmed().isEmpty())
            parts.append(QStringLiteral("BLZ ") + blz.trimmed());
        if (!kontoNr.trimmed().isEmpty())
            parts.append(QStringLiteral("Konto-Nr. ") + kontoNr.trimmed());
    }
    return parts.isEmpty() ? QString()
                           : QStringLiteral("Bankverbindung: ") + parts.join(QStringLiteral(", "));
}

int NextDunningLevel(Table& item) {
    return FieldInt(item, kLevel) + 1;
}

// Only three templates exist: level 0 uses Mahnung1.rtf, and level 5 uses Mahnung3.rtf.
QString DunningTemplateFile(int level) {
    return WordDir + QStringLiteral("Mahnung%1.rtf").arg(std::clamp(level, 1, 3));
}

// Asterisks are removed, and control characters and characters not allowed in file names become
// underscores. Levels from 10 on get an underscore to keep names apart. Invoice 12 at level 1
// gives Mng121.rtf, while invoice 1 at level 21 gives Mng1_21.rtf instead of the same name.
QString DunningLetterFile(const QString& nr, int level) {
    QString name = nr;
    name.remove(QLatin1Char('*'));
    for (QChar& c : name)
        if (c.unicode() < 32 || QStringLiteral("\\/:?\"<>|").contains(c))
            c = QLatin1Char('_');
    const QString levelText =
        level >= 10 ? QStringLiteral("_%1").arg(level) : QString::number(level);
    return WordDir + QStringLiteral("Mng") + name + levelText + QStringLiteral(".rtf");
}

void SetDunningLevel(Table& item, int level) {
    writeLevel(item, level);
}

// The level never drops below 0; level 0 with delta -1 stays 0. A refused question leaves the item
// unchanged.
bool ChangeDunningLevel(Table& item, int delta) {
    if (!AskYesNo(QStringLiteral("Möchten Sie wirklich den Mahnstatus verändern?")))
        return false;
    writeLevel(item, std::max(0, FieldInt(item, kLevel) + delta));
    return true;
}

TDunningPrintTable::TDunningPrintTable() = default;

// A table left behind only takes a name; the next start removes it.
TDunningPrintTable::~TDunningPrintTable() = default;

// The table gets a generated temporary name ending in .db. Its single row has R_ID 1. Every other
// field is copied from the item when the item has it and it is not null, with strings cut to size.
// The salutation and fax are then overwritten from the customer and object, and R_Text is emptied.
// A database error is shown and gives false.
bool TDunningPrintTable::create(Table& item) {
    const auto db = table::aliases::database(kDb);
    try {
        // The print reads the table by its file name.
        m_work = std::make_unique<WorkTable>(kDb, printTableDef(QString()), []() -> QString {
            return GetTempTableName(QStringLiteral(".db")) + QStringLiteral(".db");
        });
        m_name = m_work->name();
        Table row(db, m_name);
        row.open();
        row.append();
        CancelEditOnError(row, [&] {
            row.field(QStringLiteral("R_ID")).setValue(1);
            for (int i = 1; i < row.fieldCount(); ++i) {
                table::Field& to = row.field(i);
                const table::Field* from = item.findField(to.name());
                if (!from || from->isNull())
                    continue;
                if (to.type() == FieldType::String)
                    setText(row, to.name(), from->asString());
                else
                    to.setValue(from->value());
            }
            setText(row, QStringLiteral("R_KAnrede"),
                    GetKundeBriefAnrede(FieldInt(item, QStringLiteral("R_KundenNr"))));
            setText(row, QStringLiteral("R_OFax"),
                    objectFax(FieldInt(item, QStringLiteral("R_ObjektNr"))));
            row.field(QStringLiteral("R_Text")).setValue(QString());
            row.post();
        });
        return true;
    } catch (const DbError& e) {
        ShowError(QStringLiteral("Temporäre Datei kann nicht erzeugt werden\r") + e.message());
    }
    return false;
}

// A letter already saved for this invoice and level is preferred over the template. Its bytes are
// expanded with values from the row and stored as Latin-1 text.
bool TDunningPrintTable::loadLetter(const QString& letterFile, const QString& templateFile) {
    const QString path = QFileInfo::exists(letterFile) ? letterFile : templateFile;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowError(QStringLiteral("Datei %1 kann nicht geöffnet werden.\r%2")
                      .arg(QDir::toNativeSeparators(path), file.errorString()));
        return false;
    }
    const QByteArray letter = file.readAll();
    Table row(table::aliases::database(kDb), m_name);
    row.open();
    row.first();
    CancelEditOnError(row, [&] {
        row.edit();
        row.field(QStringLiteral("R_Text"))
            .setValue(QString::fromLatin1(ExpandDunningRichText(letter, dunningValues(row))));
        row.post();
    });
    return true;
}

// Without a created table this returns false without a message. QSaveFile writes to a temporary
// file and replaces the letter only on commit, so a failed write leaves an existing letter as it
// was.
bool TDunningPrintTable::saveLetter(const QString& letterFile) {
    if (m_name.isEmpty())
        return false;
    Table row(table::aliases::database(kDb), m_name);
    row.open();
    row.first();
    const QByteArray letter = row.field(QStringLiteral("R_Text")).asString().toLatin1();
    QSaveFile file(letterFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(letter) != letter.size() || !file.commit()) {
        ShowError(QStringLiteral("Die Mahnung kann nicht in der Datei %1 gespeichert werden.\r%2")
                      .arg(QDir::toNativeSeparators(letterFile), file.errorString()));
        return false;
    }
    return true;
}

// The name is cleared first, so saveLetter refuses afterwards. Moving the work table out leaves
// m_work empty even if its drop throws.
void TDunningPrintTable::drop() {
    if (!m_work)
        return;
    m_name.clear();
    const std::unique_ptr<WorkTable> work = std::move(m_work);
    work->drop();
}
