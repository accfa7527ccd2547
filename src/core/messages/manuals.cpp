#include "core/messages/manuals.h"

#include "core/files/filelookup.h"
#include "core/files/programdirs.h"
#include "core/messages/messages.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

DocumentOpener g_opener;
PageViewer g_viewer;

// The printed manuals below "Handbuch" and the HTML page that begins the same
// manual, for a desktop without a PDF viewer.
const struct {
    const char16_t* pdf;
    const char16_t* pages;
} kPrintedManuals[] = {{u"FirstSteps.pdf", u"Html/erste_schritte.html"},
                       {u"Handbuchv2x.pdf", u"Index.html"},
                       {u"AddV230.pdf", u"Html/update230.html"}};

// The manual's names were written on a system that ignores case ("Rechnungen.html"
// and "rechnungen.html" are one page), so the file is found under any case.
void showManual(const QString& dir, const QString& name) {
    const QString found = FindFileIgnoringCase(dir, name);
    const QString path = found.isEmpty() ? dir + name : found;
    const QString shown = QDir::toNativeSeparators(path);
    if (!QFileInfo(path).isFile()) {
        ShowError(u"Die Handbuchdatei\r%1\rist nicht vorhanden."_s.arg(shown));
        return;
    }
    // A printed manual without PDF viewer shows as its HTML pages there.
    if (ShowLocalDocument(path))
        return;
    ShowError(u"Die Handbuchdatei\r%1\rkann nicht geöffnet werden: Für diese Datei ist "
              u"kein Programm eingerichtet."_s.arg(shown));
}

} // namespace

DocumentOpener SetDocumentOpener(DocumentOpener opener) {
    DocumentOpener previous = std::move(g_opener);
    g_opener = std::move(opener);
    return previous;
}

bool HasDocumentOpener() {
    return bool(g_opener);
}

bool OpenDocument(const QString& target, DocumentVerb verb) {
    return g_opener && g_opener(target, verb);
}

PageViewer SetPageViewer(PageViewer viewer) {
    PageViewer previous = std::move(g_viewer);
    g_viewer = std::move(viewer);
    return previous;
}

bool HasPageViewer() {
    return bool(g_viewer);
}

bool IsViewablePage(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == u"html" || suffix == u"htm" || suffix == u"txt";
}

QString ManualPagesInstead(const QString& path) {
    const QFileInfo file(path);
    const QString manualDir = ProgramDir + u"Handbuch"_s;
    if (QDir::cleanPath(file.absolutePath())
            .compare(QDir::cleanPath(QDir(manualDir).absolutePath()), Qt::CaseInsensitive) != 0)
        return {};
    for (const auto& manual : kPrintedManuals)
        if (file.fileName().compare(QString::fromUtf16(manual.pdf), Qt::CaseInsensitive) == 0)
            return FindPathIgnoringCase(manualDir + u'/', QString::fromUtf16(manual.pages));
    return {};
}

bool ShowLocalDocument(const QString& path) {
    if (OpenDocument(path))
        return true;
    if (!g_viewer)
        return false;
    if (IsViewablePage(path))
        return QFileInfo(path).isFile() && g_viewer(path);
    // A printed manual nothing opens is still there as HTML pages.
    const QString pages = ManualPagesInstead(path);
    return !pages.isEmpty() && g_viewer(pages);
}

bool IsUrlTarget(const QString& target) {
    const qsizetype colon = target.indexOf(u':');
    if (colon < 2)
        return false;
    for (qsizetype i = 0; i < colon; ++i) {
        const QChar c = target[i];
        const bool schemeChar =
            c.isLetter() || (i > 0 && (c.isDigit() || c == u'+' || c == u'-' || c == u'.'));
        if (!schemeChar || c.unicode() > 127)
            return false;
    }
    return true;
}

void ShowHandbuchPage(const QString& page) {
    showManual(ProgramDir + u"Handbuch/Html/"_s, page);
}

void ShowHandbuchIndex() {
    showManual(ProgramDir + u"Handbuch/"_s, u"Index.html"_s);
}

void ShowHandbuchFile(const QString& fileName) {
    showManual(ProgramDir + u"Handbuch/"_s, fileName);
}
