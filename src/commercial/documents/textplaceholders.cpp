/*
 * Expands the "@" markers of payment terms, dunning letters and daily-list template lines into
 * values, working on a plain string or a QTextDocument alike through the TextBuffer interface.
 * Each expansion finds a marker and builds a Value from its table index. replaceMarker then reads
 * the day offset and bracketed format that follow it, formats the value by its kind and writes the
 * result over marker and suffixes in one replace. Payment terms and dunning letters replace the
 * first occurrence of each table entry in table order, while template lines walk left to right
 * through every "@". A dunning letter rewords its due date first and expands payment-term markers
 * only after its @ZAHLBED marker has been replaced.
 */
#include "commercial/documents/textplaceholders.h"

#include "core/settings/regionalsettings.h"
#include "core/values/calendar.h"
#include "core/values/conversions.h"
#include "core/values/datetimeformat.h"
#include "core/values/money.h"
#include "core/values/numberparsing.h"
#include "platform/richtext/rtf.h"

#include <QTextCursor>
#include <QTextDocument>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>

namespace {

using Kind = TPlaceholderKind;

// One marker's value; the member its kind names counts.
struct Value {
    // Text is the default kind, so textValue only has to set the string.
    Kind kind = Kind::Text;
    qint64 integer = 0;
    double number = 0;
    TDateTime date = EmptyDate;
    QString text;
};

Value integerValue(qint64 v) {
    Value r;
    r.kind = Kind::Integer;
    r.integer = v;
    return r;
}
Value numberValue(double v) {
    Value r;
    r.kind = Kind::Number;
    r.number = v;
    return r;
}
// Kind::Time shares the date member; the kind alone decides which pattern formatValue applies.
Value dateValue(TDateTime v, Kind kind = Kind::Date) {
    Value r;
    r.kind = kind;
    r.date = v;
    return r;
}
Value textValue(const QString& v) {
    Value r;
    r.text = v;
    return r;
}

// The text a marker stands in, whether a plain string or a formatted
// document; positions count characters, a paragraph break is one "\n".
class TextBuffer {
public:
    virtual ~TextBuffer() = default;
    virtual QString text() const = 0;
    virtual void replace(int pos, int length, const QString& with) = 0;
};

// Edits the caller's string through a reference, so that string must outlive the buffer; callers
// re-read text() after each replace because positions shift.
class StringBuffer : public TextBuffer {
public:
    explicit StringBuffer(QString& s) : m_s(s) {}
    QString text() const override { return m_s; }
    void replace(int pos, int length, const QString& with) override {
        m_s.replace(pos, length, with);
    }

private:
    QString& m_s;
};

// Positions are those of toPlainText(), where each paragraph break counts as one character, as
// QTextCursor positions do.
class DocumentBuffer : public TextBuffer {
public:
    explicit DocumentBuffer(QTextDocument& doc) : m_doc(doc) {}
    QString text() const override { return m_doc.toPlainText(); }
    void replace(int pos, int length, const QString& with) override {
        QTextCursor cursor(&m_doc);
        // A cursor's charFormat is that of the character before its position, so pos + 1 yields
        // the format of the character at pos.
        cursor.setPosition(pos + 1);
        const QTextCharFormat format = cursor.charFormat(); // the marker's first character
        cursor.setPosition(pos);
        cursor.setPosition(pos + length, QTextCursor::KeepAnchor);
        // insertText replaces the selection, and passing the saved format keeps the marker's look
        // instead of the format the cursor would carry at its anchor.
        if (with.isEmpty())
            cursor.removeSelectedText();
        else
            cursor.insertText(with, format);
    }

private:
    QTextDocument& m_doc;
};

// Any run of these characters after a date marker is taken as its day offset, bare digits
// included.
bool isOffsetChar(QChar c) {
    return c == u'+' || c == u'-' || (c >= u'0' && c <= u'9');
}

// Without a format the plain number is printed; otherwise the format's length is the width,
// zero-filled when it starts with '0' ("[000]" turns 7 into "007"), else right-aligned.
QString formatInteger(qint64 v, const std::optional<QString>& format) {
    if (!format)
        return QString::number(v);
    return format->startsWith(u'0') ? IntToStrZero(v, int(format->size()))
                                    : IntToStrWidth(v, int(format->size()));
}

// Numbers without a format use "@,@", a width of 3 with one decimal.
QString formatNumber(double v, const std::optional<QString>& given) {
    const QString format = given.value_or(QStringLiteral("@,@"));
    if (format.isEmpty())
        return FloatToStrFix(16, 2, v);
    const int n = int(format.size());
    // Both positions are 1-based, with 0 meaning absent; after the swap d is the later separator,
    // which counts as the decimal one, and t the earlier.
    int d = int(format.indexOf(Regional().decimalSeparator)) + 1;
    int t = int(format.indexOf(Regional().thousandSeparator)) + 1;
    if (d < t)
        std::swap(d, t);
    // d of 0 (no separator) gives n places and a separator in last place gives 0; both mean no
    // decimals.
    int decimals = n - d;
    if (decimals >= n || decimals <= 0)
        decimals = 0;
    // With two separators but no places after the later one, the places after the earlier one
    // become decimals and grouping is dropped.
    if (t != 0 && decimals == 0) {
        decimals = std::max(0, n - t);
        t = 0;
    }
    // With ',' as decimal and '.' as thousands separator, "[@.@@@,@@]" gives n 8, d 6 and t 2, so
    // two decimals, grouped in a width of 8. "@,@" gives width 3 and one decimal whichever
    // separator ',' is.
    if (t != 0 && decimals != 0)
        return FloatToStrGrouped(n, decimals, v);
    return FloatToStrFix(n, decimals, v);
}

// The value is cut to the format's length and padded with blanks to it: "[$$$$]" makes
// "Hauptstrasse" "Haup" and "Al" "Al  ", while "[####]" gives "  Al".
QString formatText(const QString& v, const std::optional<QString>& format) {
    if (!format)
        return v;
    const int n = int(format->size());
    const bool left = format->startsWith(u'$') || format->startsWith(u'>');
    const QString cut = v.left(n);
    return left ? cut.leftJustified(n, u' ') : cut.rightJustified(n, u' ');
}

// Only the Value's own kind picks the formatter; the marker table's kind is not consulted here.
QString formatValue(const Value& v, const std::optional<QString>& format) {
    switch (v.kind) {
    case Kind::Integer:
        return formatInteger(v.integer, format);
    case Kind::Number:
        return formatNumber(v.number, format);
    case Kind::Date:
        // 0.0 is no date: nothing is printed rather than 30.12.1899.
        if (v.date == EmptyDate)
            return QString();
        return FormatDateTime(format.value_or(QStringLiteral("dd/mm/yyyy")), v.date);
    case Kind::Time:
        // Unlike a date, an empty time gets no check and goes to FormatDateTime as it is.
        return FormatDateTime(format.value_or(QStringLiteral("hh:nn:ss")), v.date);
    case Kind::Text:
        return formatText(v.text, format);
    }
    return QString();
}

// Replaces the marker of markerLength characters at pos, together with its
// suffixes, by its formatted value (blankWidth blanks when that is empty).
// onDate sees a date value after its day offset. Gives the inserted text.
QString replaceMarker(TextBuffer& buffer, int pos, int markerLength, Value value, int blankWidth,
                      const std::function<void(TDateTime)>& onDate = {}) {
    // The text is read once, and every position below refers to it until the single replace at the
    // end.
    const QString text = buffer.text();
    const int size = int(text.size());
    int end = pos + markerLength;
    // Only Kind::Date reads an offset. The offset characters are consumed even for an empty date,
    // which stays empty, so "@ZBD1+3" without a document date leaves no "+3" behind.
    if (value.kind == Kind::Date) {
        int run = end;
        while (run < size && isOffsetChar(text[run]))
            ++run;
        if (run > end && value.date != EmptyDate)
            value.date += StrToIntZero(text.mid(end, run - end));
        end = run;
        // onDate is called for every date marker, with the shifted date, before any format is
        // read.
        if (onDate)
            onDate(value.date);
    }
    std::optional<QString> format;
    if (end < size && text[end] == u'[') {
        // Without a closing bracket the format reaches to the end of the line.
        qsizetype close = text.indexOf(u']', end + 1);
        const qsizetype lineEnd = text.indexOf(u'\n', end + 1);
        // The format counts as closed only when its ']' lies on the same line. "[dd.mm.yyyy" at a
        // line's end takes everything up to the '\n' as its format and leaves the '\n' in place.
        const bool closed = close >= 0 && (lineEnd < 0 || close < lineEnd);
        if (!closed)
            close = lineEnd < 0 ? size : lineEnd;
        const QString inside = text.mid(end + 1, close - end - 1);
        // An empty inside ("[]", or a "[" right before the line end) sets no format and leaves end
        // before the '[', so the bracket stays in the text.
        if (!inside.isEmpty()) {
            format = inside;
            end = int(closed ? close + 1 : close);
        }
    }
    QString formatted = formatValue(value, format);
    // Payment terms and dunning letters pass the marker's length so a line keeps its width;
    // templates pass 0, so an empty value inserts nothing.
    if (formatted.isEmpty())
        formatted = QString(blankWidth, u' ');
    buffer.replace(pos, end - pos, formatted);
    return formatted;
}

// Payment terms and dunning letters: the first occurrence of each marker,
// in table order, found without regard to case.
void expandFirstOccurrences(TextBuffer& buffer, const QList<TPlaceholder>& table,
                            const std::function<Value(int index)>& valueOf,
                            const std::function<void(int index)>& afterMarker = {}) {
    // Each marker is searched in a fresh upper-cased copy of the current text. Values inserted for
    // one marker are therefore searched by the markers after it in the table, never by those
    // before it.
    for (int index = 0; index < table.size(); ++index) {
        const TPlaceholder& marker = table[index];
        // The position found in the upper-cased copy is applied to the original text, so both must
        // have the same length.
        const qsizetype pos = UpperStr(buffer.text()).indexOf(marker.Marker);
        if (pos < 0)
            continue;
        const int length = int(marker.Marker.size());
        // blankWidth is the marker's own length: an empty date for "@ZBD1" leaves five blanks.
        replaceMarker(buffer, int(pos), length, valueOf(index), length);
        // afterMarker runs only for markers that were found and replaced.
        if (afterMarker)
            afterMarker(index);
    }
}

// Indices follow PaymentTermPlaceholders; index 7 and anything above fall into default as the
// second discount amount.
Value paymentTermValue(int index, const TPaymentTermValues& v) {
    switch (index) {
    case 0:
        return numberValue(v.Percent1);
    case 1:
        return numberValue(v.Percent2);
    case 2:
        return integerValue(v.Days1);
    case 3:
        return integerValue(v.Days2);
    case 4:
        // A missing document date stays empty, so only blanks are printed rather than a date Days1
        // days after the empty date. With a document date of 1 March and Days1 of 14, the date is
        // 15 March.
        return dateValue(v.DocDate == EmptyDate ? EmptyDate : v.DocDate + v.Days1);
    case 5:
        return dateValue(v.DocDate == EmptyDate ? EmptyDate : v.DocDate + v.Days2);
    case 6:
        // Discount amounts are taken on the gross: 2 percent of 119.00 gives 2.38.
        return numberValue(RoundCents(v.Percent1 * v.Gross / 100));
    default:
        return numberValue(RoundCents(v.Percent2 * v.Gross / 100));
    }
}

void expandPaymentTerms(TextBuffer& buffer, const TPaymentTermValues& values) {
    expandFirstOccurrences(buffer, PaymentTermPlaceholders(),
                           [&](int index) { return paymentTermValue(index, values); });
}

// These must match the positions of @FAELLDATUM and @ZAHLBED in DunningPlaceholders.
constexpr int kFaelldatumIndex = 4;
constexpr int kZahlbedIndex = 11;

// Index 13 (@BANKVERBINDUNG) and any higher index fall into default.
Value dunningValue(int index, const TDunningValues& v) {
    switch (index) {
    case 0:
        return integerValue(v.Days1);
    case 1:
        return integerValue(v.Days2);
    case 2:
        return integerValue(v.NetDays);
    case 3:
        return dateValue(v.DocDate);
    case kFaelldatumIndex:
        return dateValue(v.DueDate);
    case 5:
        return numberValue(v.Gross);
    case 6:
        return numberValue(v.Paid);
    case 7:
        return numberValue(v.Open);
    case 8:
        return numberValue(v.Percent1);
    case 9:
        return numberValue(v.Percent2);
    case 10:
        return textValue(v.InvoiceNr);
    case kZahlbedIndex:
        return textValue(v.PaymentTerms);
    case 12:
        return textValue(v.Salutation);
    default:
        return textValue(v.BankLine);
    }
}

// An invoice is overdue only after its due date: a letter of that day or
// earlier says when it is due, never since when ("seit" before the due-date
// marker becomes "am").
void wordDueDate(TextBuffer& buffer, const TDunningValues& values) {
    // Floors compare calendar days only. With a due date of the 10th, a letter of the 10th is
    // reworded, while one of the 11th keeps "seit".
    if (values.LetterDate == EmptyDate || values.DueDate == EmptyDate ||
        std::floor(values.DueDate) < std::floor(values.LetterDate))
        return;
    const QString text = buffer.text();
    const QString upper = UpperStr(text);
    // This search must run before any marker is expanded, since the due-date marker is gone
    // afterwards; like its expansion, only the first occurrence counts.
    qsizetype end = upper.indexOf(DunningPlaceholders().at(kFaelldatumIndex).Marker);
    if (end < 0)
        return;
    // Blanks between the word and the marker are skipped, so "seit  @FAELLDATUM" matches as well.
    while (end > 0 && upper[end - 1].isSpace())
        --end;
    const qsizetype start = end - 4;
    // A letter or digit before "SEIT" means the four letters end a longer word, which is left
    // alone.
    if (start < 0 || upper.mid(start, 4) != QStringLiteral("SEIT") ||
        (start > 0 && upper[start - 1].isLetterOrNumber()))
        return;
    // The case of the first letter decides between "Am" and "am". The replacement is two
    // characters shorter, which does no harm because every marker is searched afresh afterwards.
    buffer.replace(int(start), 4,
                   text[start].isUpper() ? QStringLiteral("Am") : QStringLiteral("am"));
}

void expandDunning(TextBuffer& buffer, const TDunningValues& values) {
    wordDueDate(buffer, values);
    // Aggregate order follows TPaymentTermValues: Days1, Days2, DocDate, Gross, Percent1,
    // Percent2.
    const TPaymentTermValues terms{values.Days1, values.Days2,    values.DocDate,
                                   values.Gross, values.Percent1, values.Percent2};
    expandFirstOccurrences(
        buffer, DunningPlaceholders(), [&](int index) { return dunningValue(index, values); },
        [&](int index) {
            // Payment-term markers are expanded across the whole buffer only once @ZAHLBED has
            // been replaced. Without @ZAHLBED, payment-term markers in the letter stay as written.
            if (index == kZahlbedIndex)
                expandPaymentTerms(buffer, terms);
        });
}

// Only capitals and digits count, so "+", "[", a blank or a lower-case letter ends a token.
bool isTokenChar(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z');
}

// The weekday memory of one line: the dates the weekday markers name.
struct WeekdayMemory {
    TDateTime today = EmptyDate;
    TDateTime tourDate = EmptyDate;
};

QString weekdayName(TDateTime d) {
    return d == EmptyDate ? QString() : GetDayName(WeekdayOfDate(d));
}

// Indices follow TemplatePlaceholders, with 1–9 the object's texts and 11–19 the customer's in the
// same order. Weekday names come from memory rather than values, so they follow the day offsets of
// earlier date markers.
Value templateValue(int index, const TTemplateValues& v, const WeekdayMemory& memory) {
    const QString* texts[] = {&v.OMatch, &v.OName1, &v.OName2,   &v.OName3, &v.OStrasse,
                              &v.OPlz,   &v.OOrt,   &v.OTelefon, &v.OFax};
    const QString* customer[] = {&v.KMatch, &v.KName1, &v.KName2,   &v.KName3, &v.KStrasse,
                                 &v.KPlz,   &v.KOrt,   &v.KTelefon, &v.KFax};
    if (index == 0)
        return integerValue(v.ObjektNr);
    if (index >= 1 && index <= 9)
        return textValue(*texts[index - 1]);
    if (index == 10)
        return integerValue(v.KundenNr);
    if (index >= 11 && index <= 19)
        return textValue(*customer[index - 11]);
    switch (index) {
    case 20:
        return dateValue(v.Today);
    case 21:
        return textValue(weekdayName(memory.today));
    case 22:
        return dateValue(v.TourDate);
    case 23:
        return textValue(weekdayName(memory.tourDate));
    case 24:
        return integerValue(v.TourNr);
    case 25:
        return textValue(v.TourText);
    case 26:
        return textValue(v.StaffName);
    case 27:
        return dateValue(v.FromTime, Kind::Time);
    default:
        return dateValue(v.ToTime, Kind::Time);
    }
}

// Positions of @DATUM and @TDATUM, whose shifted dates feed the weekday memory.
constexpr int kDatumIndex = 20;
constexpr int kTDatumIndex = 22;

void expandTemplate(TextBuffer& buffer, const TTemplateValues& values) {
    const WeekdayMemory fresh{values.Today, values.TourDate};
    WeekdayMemory memory = fresh;
    // The next "@" is searched from pos, and no text before it, inserted values included, is
    // searched again.
    int pos = 0;
    for (;;) {
        const QString text = buffer.text();
        const qsizetype at = text.indexOf(u'@', pos);
        if (at < 0)
            return;
        // A line break between pos and the "@" resets memory; a break inside an inserted value is
        // skipped over and resets nothing.
        if (text.mid(pos, at - pos).contains(u'\n'))
            memory = fresh; // each line starts again from the given dates
        qsizetype end = at + 1;
        while (end < text.size() && isTokenChar(text[end]))
            ++end;
        // The whole token is looked up exactly, so "@KNR12" is unknown even though "@KNR" is a
        // marker.
        const int index = TemplatePlaceholderIndex(text.mid(at, end - at));
        if (index < 0) {
            // Moving pos past the token keeps the same "@" from being found again.
            pos = int(end);
            continue;
        }
        // onDate stores the date after its offset, so "@TDATUM+1 @TWOCHTAG" names the weekday of
        // the day after the tour date.
        std::function<void(TDateTime)> onDate;
        if (index == kDatumIndex)
            onDate = [&](TDateTime d) { memory.today = d; };
        else if (index == kTDatumIndex)
            onDate = [&](TDateTime d) { memory.tourDate = d; };
        // templateValue sees the memory as it stood before this marker, so a date marker's own
        // shift only reaches later weekday markers.
        const QString inserted = replaceMarker(buffer, int(at), int(end - at),
                                               templateValue(index, values, memory), 0, onDate);
        // Inserted values are not searched again: a name holding "@" stays as it is.
        pos = int(at + inserted.size());
    }
}

// Input that is not RTF is read as plain text; the expanded document is written back as RTF in
// either case.
QByteArray expandRichText(const QByteArray& rtf,
                          const std::function<void(QTextDocument&)>& expand) {
    std::unique_ptr<QTextDocument> document = richtext::fromRtfOrPlainText(rtf);
    expand(*document);
    return richtext::toRtf(*document);
}

} // namespace

// Each table's order fixes the indices its value function switches on, so entries may not be
// reordered on their own.
const QList<TPlaceholder>& PaymentTermPlaceholders() {
    static const QList<TPlaceholder> table{
        {QStringLiteral("@ZBP1"), Kind::Number},  {QStringLiteral("@ZBP2"), Kind::Number},
        {QStringLiteral("@ZBT1"), Kind::Integer}, {QStringLiteral("@ZBT2"), Kind::Integer},
        {QStringLiteral("@ZBD1"), Kind::Date},    {QStringLiteral("@ZBD2"), Kind::Date},
        {QStringLiteral("@ZBB1"), Kind::Number},  {QStringLiteral("@ZBB2"), Kind::Number},
    };
    return table;
}

const QList<TPlaceholder>& DunningPlaceholders() {
    static const QList<TPlaceholder> table{
        {QStringLiteral("@TAGE1"), Kind::Integer},
        {QStringLiteral("@TAGE2"), Kind::Integer},
        {QStringLiteral("@TAGENETTO"), Kind::Integer},
        {QStringLiteral("@RGDATUM"), Kind::Date},
        {QStringLiteral("@FAELLDATUM"), Kind::Date},
        {QStringLiteral("@RGBETRAG"), Kind::Number},
        {QStringLiteral("@ZAHLUNGEN"), Kind::Number},
        {QStringLiteral("@RESTBETRAG"), Kind::Number},
        {QStringLiteral("@SKONTO1"), Kind::Number},
        {QStringLiteral("@SKONTO2"), Kind::Number},
        {QStringLiteral("@RGNO"), Kind::Text},
        {QStringLiteral("@ZAHLBED"), Kind::Text},
        {QStringLiteral("@ANREDE"), Kind::Text},
        {QStringLiteral("@BANKVERBINDUNG"), Kind::Text},
    };
    return table;
}

const QList<TPlaceholder>& TemplatePlaceholders() {
    static const QList<TPlaceholder> table{
        {QStringLiteral("@ONR"), Kind::Integer},    {QStringLiteral("@OMATCH"), Kind::Text},
        {QStringLiteral("@ONAME1"), Kind::Text},    {QStringLiteral("@ONAME2"), Kind::Text},
        {QStringLiteral("@ONAME3"), Kind::Text},    {QStringLiteral("@OSTRASSE"), Kind::Text},
        {QStringLiteral("@OPLZ"), Kind::Text},      {QStringLiteral("@OORT"), Kind::Text},
        {QStringLiteral("@OTELNO"), Kind::Text},    {QStringLiteral("@OFAX"), Kind::Text},
        {QStringLiteral("@KNR"), Kind::Integer},    {QStringLiteral("@KMATCH"), Kind::Text},
        {QStringLiteral("@KNAME1"), Kind::Text},    {QStringLiteral("@KNAME2"), Kind::Text},
        {QStringLiteral("@KNAME3"), Kind::Text},    {QStringLiteral("@KSTRASSE"), Kind::Text},
        {QStringLiteral("@KPLZ"), Kind::Text},      {QStringLiteral("@KORT"), Kind::Text},
        {QStringLiteral("@KTELNO"), Kind::Text},    {QStringLiteral("@KFAX"), Kind::Text},
        {QStringLiteral("@DATUM"), Kind::Date},     {QStringLiteral("@WOCHTAG"), Kind::Text},
        {QStringLiteral("@TDATUM"), Kind::Date},    {QStringLiteral("@TWOCHTAG"), Kind::Text},
        {QStringLiteral("@TNR"), Kind::Integer},    {QStringLiteral("@TBEZEICH"), Kind::Text},
        {QStringLiteral("@TPERSNAME"), Kind::Text}, {QStringLiteral("@TVONUHR"), Kind::Time},
        {QStringLiteral("@TBISUHR"), Kind::Time},
    };
    return table;
}

// Linear and case-sensitive search; the tokens must be in capitals, as the table writes them.
int TemplatePlaceholderIndex(const QString& token) {
    const QList<TPlaceholder>& table = TemplatePlaceholders();
    for (int i = 0; i < table.size(); ++i)
        if (table[i].Marker == token)
            return i;
    return -1;
}

// Works on a copy and returns it, while the dunning and template variants change the given string
// in place.
QString ExpandPaymentTerms(const QString& text, const TPaymentTermValues& values) {
    QString result = text;
    StringBuffer buffer(result);
    expandPaymentTerms(buffer, values);
    return result;
}

void ExpandDunningText(QString& text, const TDunningValues& values) {
    StringBuffer buffer(text);
    expandDunning(buffer, values);
}

void ExpandTemplateText(QString& line, const TTemplateValues& values) {
    StringBuffer buffer(line);
    expandTemplate(buffer, values);
}

void ExpandDunningDocument(QTextDocument& document, const TDunningValues& values) {
    DocumentBuffer buffer(document);
    expandDunning(buffer, values);
}

void ExpandTemplateDocument(QTextDocument& document, const TTemplateValues& values) {
    DocumentBuffer buffer(document);
    expandTemplate(buffer, values);
}

QByteArray ExpandDunningRichText(const QByteArray& rtf, const TDunningValues& values) {
    return expandRichText(rtf, [&](QTextDocument& d) { ExpandDunningDocument(d, values); });
}

QByteArray ExpandTemplateRichText(const QByteArray& rtf, const TTemplateValues& values) {
    return expandRichText(rtf, [&](QTextDocument& d) { ExpandTemplateDocument(d, values); });
}
