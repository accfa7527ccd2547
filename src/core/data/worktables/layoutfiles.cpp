/*
 * Finds, reads and registers print-form layout files in QrfdDir, and copies a template's layouts
 * into a client. Names are built as ORM plus a padded id and looked up without regard to case.
 * Reading goes through ExistingLayoutFile and LoadLayoutLines, which refuse files that are too
 * large or hold control bytes, and then through LayoutLinesOf, which decodes and splits the text.
 * ImportLayoutFiles uses the titles read this way to fill or update QrFrmDef.DB in two passes: the
 * first gathers files and compares titles, the second writes after at most one question.
 */
#include "core/data/worktables/layoutfiles.h"

#include "core/data/dbhelpers.h"
#include "core/files/filehelpers.h"
#include "core/files/filelookup.h"
#include "core/files/programdirs.h"
#include "core/messages/messages.h"
#include "core/values/numberparsing.h"
#include "platform/table/table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace {

// The largest layouts (a few hundred controls) stay far below this.
constexpr qint64 kMaxLayoutBytes = 4 * 1024 * 1024;

// Text as the designer writes it: no control characters but line ends, tabs,
// form feeds and the old end-of-file mark.
bool isLayoutText(const QByteArray& bytes) {
    for (const char c : bytes) {
        // Bytes 0x80 and above pass, since Windows-1252 text uses them. A NUL or another low
        // control byte marks binary content.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r' && u != '\f' && u != 0x1A)
            return false;
    }
    return true;
}

} // namespace

QString LayoutFileName(int formId) {
    // The cast to qint64 lets qAbs take the smallest int without overflow. Padding never cuts, so
    // 123456 gives "ORM123456.QFD" and -5 gives "ORM-00005.QFD".
    const QString digits = QString::number(qAbs(qint64(formId))).rightJustified(5, u'0');
    return u"ORM"_s + (formId < 0 ? u"-"_s : QString()) + digits + u".QFD"_s;
}

QString LayoutFilePath(int formId) {
    const QString name = LayoutFileName(formId);
    const QString found = FindFileIgnoringCase(QrfdDir, name);
    return found.isEmpty() ? QrfdDir + name : found;
}

QString ExistingLayoutFile(const QString& path) {
    const QFileInfo info(path);
    if (info.isFile())
        return path;
    // Only the file name is matched without regard to case; the directory part is used as given.
    return FindFileIgnoringCase(info.path(), info.fileName());
}

bool LoadLayoutLines(const QString& path, QStringList& lines) {
    // Cleared first, so every false return leaves lines empty.
    lines.clear();
    const QString found = ExistingLayoutFile(path);
    if (found.isEmpty())
        return false;
    QFile file(found);
    // The size is checked before reading and again after. Reading one byte past the limit reveals
    // a file that grew in between.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxLayoutBytes)
        return false;
    const QByteArray bytes = file.read(kMaxLayoutBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > kMaxLayoutBytes ||
        !isLayoutText(bytes))
        return false;
    lines = LayoutLinesOf(bytes);
    return true;
}

QStringList LayoutLinesOf(const QByteArray& bytes) {
    QStringDecoder decode("windows-1252");
    QString text = decode(bytes);
    // CR LF is replaced first; replacing lone CR first would turn each CR LF into two line ends.
    // For example, "A\r\nB\r\n" becomes "A\nB\n".
    text.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    // One final line end is dropped, so that text gives {"A", "B"} with no trailing empty line. A
    // file of nothing but one line end gives no lines.
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text.isEmpty() ? QStringList{} : text.split(u'\n');
}

QString ReadLayoutTitle(const QString& fileName) {
    QStringList lines;
    if (!LoadLayoutLines(QrfdDir + fileName, lines))
        return {};
    const QString key = u"FRMTITLE:"_s;
    for (const QString& line : lines)
        if (line.startsWith(key, Qt::CaseInsensitive))
            return line.mid(key.size());
    return {};
}

void ImportLayoutFiles() {
    auto forms = OpenTempTable(u"LumoDB"_s, u"QrFrmDef.DB"_s);
    // comment refers to the field of whatever row the cursor stands on, so each read and
    // assignment below follows the latest findKey, append or edit.
    table::Field& comment = forms->field(u"Q_Comment"_s);
    // A title longer than the field is cut, as the field would hold it.
    auto fitted = [&comment](const QString& title) { return title.left(comment.def().size); };
    // Matched without regard to case; sorted, so that of names differing only
    // in case the first registers the form.
    const QStringList files = QDir(QrfdDir).entryList(
        {u"ORM?????.QFD"_s}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    struct Layout {
        QString file;
        int number = 0;
        QString title; // read once a registered row needs it
    };
    QList<Layout> layouts;
    bool namesDiffer = false;
    for (const QString& name : files) {
        // Characters 3 to 7 of "ORM10001.QFD" give 10001, whose type is 10000.
        const int number = StrToIntZero(name.mid(3, 5));
        // findKey({type}) in the check below also moves the cursor, so findKey({number}) must come
        // after it before comment is read.
        const int type = number / 100 * 100;
        // A system row is the catalogue entry of its type and never a layout.
        if (number == 0 || number == type || !forms->findKey({type}))
            continue;
        Layout layout{name, number, {}};
        // Titles are read here only for registered rows, to decide whether the question is needed.
        // Files without a row get their title when their row is appended.
        if (forms->findKey({number})) {
            layout.title = fitted(ReadLayoutTitle(name));
            namesDiffer =
                namesDiffer || (!layout.title.isEmpty() && layout.title != comment.asString());
        }
        layouts.append(layout);
    }
    // Only a name that would change is worth the question.
    const bool replaceNames =
        namesDiffer && AskYesNo(u"Sollen vorhandene Formularnamen ersetzt werden?"_s);
    // A second file name differing only in case finds the row the first one appended. Its title
    // stayed empty in the first pass, so it changes nothing.
    for (const Layout& layout : layouts) {
        if (!forms->findKey({layout.number})) {
            // New rows are user rows (Q_Protect false) whose type is derived from the id.
            forms->append();
            (*forms)[u"QF_ID"_s] = layout.number;
            (*forms)[u"Q_FormType"_s] = layout.number / 100 * 100;
            (*forms)[u"Q_Filename"_s] = layout.file;
            (*forms)[u"Q_Protect"_s] = false;
            comment = fitted(ReadLayoutTitle(layout.file));
            forms->post();
        } else if (replaceNames && !layout.title.isEmpty() && layout.title != comment.asString()) {
            forms->edit();
            comment = layout.title;
            forms->post();
        }
    }
}

bool CopyTemplateLayouts(const QString& sourceDir, const QString& targetDir) {
    // Returns at the first failure; whatever was copied before stays in the target.
    if (!EnsureDirectory(targetDir))
        return false;
    const QDir source(sourceDir);
    const QDir target(targetDir);
    for (const QFileInfo& entry : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden |
                                                           QDir::System | QDir::NoDotAndDotDot,
                                                       QDir::Name)) {
        if (entry.isDir()) {
            // A subdirectory is copied whole only when the target has no entry of that name; an
            // existing directory is not merged.
            if (!target.exists(entry.fileName()) &&
                !CopyDirectoryTree(entry.filePath(), target.filePath(entry.fileName())))
                return false;
            continue;
        }
        if (!FindFileIgnoringCase(targetDir, entry.fileName()).isEmpty())
            continue;
        if (!CopyFileKeepDate(entry.filePath(), target.filePath(entry.fileName())))
            return false;
    }
    return true;
}
