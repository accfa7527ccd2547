#include "commercial/documents/linetext.h"

#include "platform/richtext/rtf.h"
#include "platform/table/table.h"

namespace {

const QString kText = QStringLiteral("S_Text");
const QString kShortText = QStringLiteral("S_Kurztext");

} // namespace

bool LineTextIsBlank(const QString& stored) {
    if (stored.trimmed().isEmpty())
        return true;
    const QByteArray bytes = stored.toLatin1();
    if (!richtext::isRtf(bytes))
        return false;
    try {
        return richtext::plainTextOfRtf(bytes).trimmed().isEmpty();
    } catch (const richtext::RtfError&) {
        // What cannot be read prints as the text it holds.
        return false;
    }
}

QString PrintedLineText(const QString& text, const QString& shortText) {
    // The short text first: a line without one never needs its RTF read.
    return !shortText.trimmed().isEmpty() && LineTextIsBlank(text) ? shortText : text;
}

bool FillEmptyLineText(table::Table& line) {
    table::Field* text = line.findField(kText);
    const table::Field* shortText = line.findField(kShortText);
    if (!text || !shortText || shortText->isNull())
        return false;
    // Only a plain check: a stored RTF is left as it is (the print reads
    // through it), so that a write of many lines parses nothing.
    if (!text->isNull() && !text->asString().trimmed().isEmpty())
        return false;
    const QString typed = shortText->asString();
    if (typed.trimmed().isEmpty())
        return false;
    text->setValue(typed);
    return true;
}

bool FollowShortText(table::Table& line, const QString& before) {
    table::Field* text = line.findField(kText);
    const table::Field* shortText = line.findField(kShortText);
    if (!text || !shortText)
        return false;
    const QString now = shortText->asStringOr(QString());
    const QString stored = text->asStringOr(QString());
    // Blanks at the end were never the user's: a copy stays a copy with them.
    const bool copy = stored.trimmed().isEmpty() || stored.trimmed() == before.trimmed();
    if (!copy || stored == now || (now.trimmed().isEmpty() && stored.trimmed().isEmpty()))
        return false;
    text->setValue(now.trimmed().isEmpty() ? QVariant() : QVariant(now));
    return true;
}
