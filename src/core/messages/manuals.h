#pragma once
#include <QString>
#include <functional>

// What the desktop is asked to do with a target: open it with its program,
// or show a folder in the file manager.
enum class DocumentVerb { Open, Explore };

// Opens a document with the program the desktop associates with it. The
// target is a local path or a URL ("mailto:", "http://", "file://"); it goes
// to the desktop as it stands, never through a command line. The window side
// installs the desktop's opener; tests install a recording one. The opener
// tells whether a program took the document.
using DocumentOpener = std::function<bool(const QString& target, DocumentVerb verb)>;
DocumentOpener SetDocumentOpener(DocumentOpener opener);
bool HasDocumentOpener();
// False when no opener is installed or none took the document.
bool OpenDocument(const QString& target, DocumentVerb verb = DocumentVerb::Open);
// Whether the target names a URL scheme rather than a local path (a single
// letter before ":" is a drive).
bool IsUrlTarget(const QString& target);

// The program's own viewer of HTML and text pages, for a desktop on which no
// program opens them. The window side installs it; tests install a recording
// one. The viewer tells whether it showed the page.
using PageViewer = std::function<bool(const QString& path)>;
PageViewer SetPageViewer(PageViewer viewer);
bool HasPageViewer();
// Whether the page viewer shows the file (HTML and text pages).
bool IsViewablePage(const QString& path);
// The first HTML page of the same manual when the path is one of the printed
// (PDF) manuals below ProgramDir + "Handbuch" and the page is there; empty
// otherwise.
QString ManualPagesInstead(const QString& path);
// Shows a local file with the desktop's program for it; when none takes it,
// an existing HTML or text page, or the HTML pages of a printed manual, in
// the program's page viewer. False when neither showed it: the caller says
// where the file lies.
bool ShowLocalDocument(const QString& path);

// The manuals below ProgramDir + "Handbuch", shown by ShowLocalDocument. A
// manual file that is missing, or that nothing shows, is reported with its
// file name.
void ShowHandbuchPage(const QString& page); // "Handbuch/Html/" + page
void ShowHandbuchIndex();                   // "Handbuch/Index.html"
// "Handbuch/" + fileName; a printed manual that nothing on the desktop opens
// is shown from its HTML pages instead (see ShowLocalDocument).
void ShowHandbuchFile(const QString& fileName);
