// The manual names the captions of a window as the window shows them. A page
// describes its windows in the sections listed in kCaptionSections ("Die
// Felder", "Die Seiten", "Aufbau", ...): every text written in bold there is
// a caption - a field, page, box, button, column, list entry or menu entry
// of one of the page's windows. A bold text with "›" is a menu path and is
// not a caption; other sections (how to open the window, step-by-step
// guides, messages) are free text. In "Die Seiten" a list item names its
// page first ("- **Grunddaten**: ..."): that caption is a page of the window. The table names, for
// each page, the windows it describes by the way the user opens them: a menu entry, and for a
// window opened from another one the buttons or menu entries pressed there
// ("Datenbanken › Zeiterfassung › Chipdrive"). The test opens each window so, collects every text
// it shows and finds each caption among them.
#include "appwindowsfixture.h"
#include "support/testdirs.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QTabBar>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// The headings of the sections that name a window's captions.
const QStringList kCaptionSections = {
    u"Aufbau"_s,     u"Aufbau und Knöpfe"_s,    u"Aufbau der Ablagefenster"_s,
    u"Die Felder"_s, u"Die Seiten"_s,           u"Die Spalten"_s,
    u"Die Knöpfe"_s, u"Die Knöpfe der Liste"_s, u"Knöpfe"_s,
    u"Bedienung"_s,
};

struct PageWindows {
    const char* page;
    // The ways to the page's windows: a menu entry ("Menü › Eintrag"), then
    // the captions of the buttons or menu entries pressed in the windows it
    // opens ("Menü › Eintrag › Knopf").
    QStringList menuPaths;
};

const PageWindows kPages[] = {
    {"Auftrage.md", {u"Datenbanken › Aufträge"_s}},
    {"Datenablage.md",
     {u"Datenablage › Rechnungen"_s, u"Datenablage › Gutschriften"_s, u"Datenablage › Angebote"_s,
      u"Datenablage › Aufträge"_s, u"Datenablage › Lieferscheine"_s,
      u"Datenablage › Eingangsrechnungen"_s, u"Datenablage › Bestellungen"_s}},
    {"Firmendaten.md", {u"Einstellungen › Firmendaten"_s}},
    {"Kostenarten.md", {u"Einstellungen › Kostenarten"_s}},
    {"Lieferanten.md", {u"Datenbanken › Lieferanten"_s}},
    {"Lieferscheine.md", {u"Datenbanken › Lieferscheine"_s}},
    {"Mitarbeiter.md", {u"Datenbanken › Mitarbeiter"_s}},
    {"Notdienste.md", {u"Datenbanken › Notdienste"_s}},
    {"Offene_Posten.md", {u"Datenbanken › Offene Ausgangsrechnungen"_s}},
    {"Rechnungen.md", {u"Datenbanken › Rechnungen"_s, u"Datenbanken › Gutschriften"_s}},
    {"Tageslisten.md", {u"Datenbanken › Tageslisten"_s}},
    {"Touren.md", {u"Datenbanken › Touren"_s}},
    {"Wareneingang.md",
     {u"Datenbanken › Wareneingang"_s, u"Datenbanken › Offene Eingangsrechnungen"_s}},
    {"adressen.md", {u"Datenbanken › Adressen"_s}},
    {"angebote.md", {u"Datenbanken › Angebote"_s}},
    {"artikel.md", {u"Datenbanken › Artikel"_s}},
    {"banken.md", {u"Einstellungen › Banken"_s}},
    {"benutzerrechte.md",
     {u"Einstellungen › Benutzerrechte bearbeiten"_s,
      u"Einstellungen › Gruppenrechte bearbeiten"_s}},
    {"berichte.md", {u"Datenbanken › Kontrollberichte"_s}},
    {"berichtsintervalle.md", {u"Einstellungen › Berichtsintervalle"_s}},
    {"chipdrive.md", {u"Datenbanken › Zeiterfassung › Chipdrive"_s}},
    {"bestellwesen.md", {u"Datenbanken › Bestellungen"_s}},
    {"datev.md", {u"Import/Export › Datev-Schnittstelle"_s}},
    {"dauerrechnungen.md", {u"Datenbanken › Rechnungsvorlagen"_s}},
    {"druckformulare.md", {u"Einstellungen › Druckformulare verwalten"_s}},
    {"fremddokumente.md",
     {u"Datenbanken › Kunden › Dokum."_s, u"Datenbanken › Objekte › Dokum."_s}},
    {"kostenkontrolle.md",
     {u"Statistiken › Kostensumme Objekt"_s, u"Statistiken › Kostenarten-Übersicht"_s}},
    {"krankenkassen.md", {u"Einstellungen › Krankenkassen"_s}},
    {"kunden.md", {u"Datenbanken › Kunden"_s}},
    {"mengeneinheiten.md", {u"Einstellungen › Mengeneinheiten"_s}},
    {"objekte.md", {u"Datenbanken › Objekte"_s}},
    {"schlussel.md", {u"Datenbanken › Schlüsselverwaltung"_s}},
    {"soforterledigung.md", {u"Datenbanken › Tageslisten › Offenliste alle Touren"_s}},
    {"statistiken.md",
     {u"Statistiken › Objekt-Umsatz"_s, u"Statistiken › Kundenumsatz"_s,
      u"Statistiken › Lieferanten-Umsatz"_s, u"Statistiken › Rechnungsliste"_s}},
    {"steuersatze.md", {u"Einstellungen › Mehrwertsteuer-Sätze"_s}},
    {"tatigkeiten.md", {u"Datenbanken › Leistungen"_s}},
    {"termine.md", {u"Datenbanken › Termine"_s}},
    {"zahlungsarten.md", {u"Einstellungen › Zahlungsarten"_s}},
    {"zahlungsbedingungen.md", {u"Einstellungen › Zahlungsbedingungen"_s}},
    {"zeitarten.md", {u"Einstellungen › Zeitarten"_s}},
    {"zeiterfassung.md", {u"Datenbanken › Zeiterfassung"_s, u"Datenablage › Zeiterfassung"_s}},
};

// Pages that describe no window of their own: the introduction, the main
// window, the notes of an update, and the pages that walk through the
// dialogs of a menu without a section of captions.
const QStringList kPagesWithoutWindow = {
    u"erste_schritte.md"_s, u"hauptfenster.md"_s,   u"update230.md"_s,
    u"freier_export.md"_s,  u"datensicherung.md"_s,
};

// A text as the manual writes it and a window shows it: without the "&" of
// a mnemonic, a closing ":", the "+" or "=" before a computed line and
// repeated white space.
QString normalised(QString text) {
    text.replace(u"&&"_s, QString(QChar(1)));
    text.remove(u'&');
    text.replace(QChar(1), u'&');
    text = text.simplified();
    if (text.startsWith(u"+ "_s) || text.startsWith(u"= "_s))
        text = text.mid(2);
    while (text.endsWith(u':'))
        text = text.chopped(1).trimmed();
    return text;
}

void addText(QSet<QString>& texts, const QString& text) {
    const QString plain =
        Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
    const QString shown = normalised(plain);
    if (!shown.isEmpty())
        texts.insert(shown);
}

struct WindowTexts {
    QSet<QString> all;
    QSet<QString> pages; // the titles of its page tabs
    WindowTexts& operator+=(const WindowTexts& other) {
        all += other.all;
        pages += other.pages;
        return *this;
    }
};

// Every text the window shows or offers, also on pages, panels and columns
// it shows on demand: its title, labels, buttons (an icon button by its
// tooltip), boxes, page tabs, column titles, list entries and the entries of
// its menus. (A menu the window builds only when it pops up is not among
// them: the manual names its entries in quotes.)
WindowTexts textsOf(QWidget& window) {
    WindowTexts shown;
    QSet<QString>& texts = shown.all;
    addText(texts, window.windowTitle());
    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    widgets.prepend(&window);
    for (QWidget* w : std::as_const(widgets)) {
        for (QAction* a : w->actions()) {
            addText(texts, a->text());
            if (a->text().isEmpty())
                addText(texts, a->toolTip());
        }
        if (auto* label = qobject_cast<QLabel*>(w)) {
            addText(texts, label->text());
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            addText(texts, button->text());
            if (button->text().isEmpty() || qobject_cast<QToolButton*>(w))
                addText(texts, button->toolTip());
        } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
            addText(texts, box->title());
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i) {
                addText(texts, tabs->tabText(i));
                addText(shown.pages, tabs->tabText(i));
            }
        } else if (auto* list = qobject_cast<QComboBox*>(w)) {
            for (int i = 0; i < list->count(); ++i)
                addText(texts, list->itemText(i));
        } else if (auto* header = qobject_cast<QHeaderView*>(w)) {
            if (header->model())
                for (int s = 0; s < header->count(); ++s)
                    addText(texts,
                            header->model()->headerData(s, header->orientation()).toString());
        }
    }
    return shown;
}

struct NamedCaption {
    QString section;
    QString caption;
    bool page = false; // the page a list item of "Die Seiten" describes
};

// The bold texts of the caption sections of a manual page, menu paths left out.
QList<NamedCaption> captionsNamedIn(const QString& file) {
    QFile source(file);
    EXPECT_TRUE(source.open(QIODevice::ReadOnly)) << qPrintable(file);
    static const QRegularExpression bold(u"\\*\\*(.+?)\\*\\*"_s);
    static const QRegularExpression code(u"`[^`]*`"_s);
    QList<NamedCaption> named;
    QString section;
    for (const QString& line : QString::fromUtf8(source.readAll()).split(u'\n')) {
        if (line.startsWith(u"## "_s)) {
            section = line.mid(3).trimmed();
            continue;
        }
        if (line.startsWith(u'#') || !kCaptionSections.contains(section))
            continue;
        const QString text = QString(line).remove(code);
        // The bold texts before the first ":" of an item of "Die Seiten".
        const qsizetype pageNames =
            section == u"Die Seiten" && text.startsWith(u"- **"_s) ? text.indexOf(u':') : -1;
        for (const QRegularExpressionMatch& m : bold.globalMatch(text)) {
            const QString caption = m.captured(1);
            if (!caption.contains(u"›"_s))
                named.append({section, caption, m.capturedEnd() <= pageNames});
        }
    }
    return named;
}

// What the user presses to go on from a window: a button or a menu entry of
// the window with that caption; empty when the window has none.
std::function<void()> pressable(QWidget& window, const QString& caption) {
    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    widgets.prepend(&window);
    for (QWidget* w : std::as_const(widgets)) {
        if (auto* button = qobject_cast<QAbstractButton*>(w);
            button && normalised(button->text()) == caption)
            return [b = QPointer<QAbstractButton>(button)] {
                if (b)
                    b->click();
            };
        for (QAction* a : w->actions())
            if (normalised(a->text()) == caption)
                return [action = QPointer<QAction>(a)] {
                    if (action)
                        action->trigger();
                };
    }
    return {};
}

class ManualCaptions : public apptest::AppWindows {
protected:
    // Opens the window(s) of a way and collects their texts; modal windows
    // are read and closed while the opener waits for them. The windows a
    // step is pressed in are only passed through.
    WindowTexts textsOfMenuEntry(const QString& path) {
        const QStringList parts = path.split(u" › "_s);
        WindowTexts texts;
        QAction* entry = parts.size() >= 2 ? window->menuItem(parts[0], parts[1]) : nullptr;
        EXPECT_NE(entry, nullptr) << "no menu entry " << qPrintable(path);
        if (!entry)
            return texts;
        QStringList steps = parts.mid(2);
        QSet<QWidget*> passed;
        bool pressing = false;
        // Presses the next step in the window; false when it has none.
        auto pressIn = [&](QWidget& w) {
            if (steps.isEmpty())
                return false;
            const std::function<void()> press = pressable(w, steps.first());
            if (!press)
                return false;
            steps.removeFirst();
            passed.insert(&w);
            pressing = true;
            QTimer::singleShot(0, &w, [&pressing, press] {
                pressing = false;
                press();
            });
            return true;
        };
        auto seen = [&](QWidget& modal) {
            if (pressing || pressIn(modal))
                return false;
            if (steps.isEmpty() && !passed.contains(&modal))
                texts += textsOf(modal);
            return true;
        };
        QList<QWidget*> staying = openWalkingModals([entry] { entry->trigger(); }, seen);
        while (!staying.isEmpty()) {
            QWidget* w = staying.takeFirst();
            if (!steps.isEmpty()) {
                if (const std::function<void()> press = pressable(*w, steps.first())) {
                    steps.removeFirst();
                    passed.insert(w);
                    staying += openWalkingModals(press, seen);
                }
            } else if (!passed.contains(w)) {
                texts += textsOf(*w);
            }
            w->hide();
        }
        EXPECT_TRUE(steps.isEmpty())
            << qPrintable(path) << ": nothing to press for " << qPrintable(steps.join(u" › "_s));
        EXPECT_FALSE(texts.all.isEmpty()) << qPrintable(path) << " opened no window";
        return texts;
    }
};

TEST_F(ManualCaptions, EveryCaptionAPageNamesIsShownByItsWindows) {
    const QString dir = testsupport::sourceDir() + u"/manual/de/"_s;
    QStringList missing;
    int checked = 0;
    for (const PageWindows& p : kPages) {
        const QString page = QString::fromLatin1(p.page);
        SCOPED_TRACE(p.page);
        WindowTexts texts;
        for (const QString& path : p.menuPaths)
            texts += textsOfMenuEntry(path);
        for (const NamedCaption& named : captionsNamedIn(dir + page)) {
            ++checked;
            if (!(named.page ? texts.pages : texts.all).contains(normalised(named.caption)))
                missing << page + u" (" + named.section + u"): " + named.caption +
                               (named.page ? u" (keine Seite)"_s : QString());
        }
    }
    EXPECT_TRUE(missing.isEmpty()) << "captions (and pages) no window of the page shows:\n"
                                   << qPrintable(missing.join(u'\n'));
    EXPECT_GT(checked, 300);
}

// A new page about a window joins the table, so that its captions are checked too.
TEST(ManualCaptionPages, EveryPageThatOpensAWindowIsInTheTable) {
    const QDir dir(testsupport::sourceDir() + u"/manual/de"_s);
    QStringList listed = kPagesWithoutWindow;
    for (const PageWindows& p : kPages)
        listed << QString::fromLatin1(p.page);
    for (const QString& page : dir.entryList({u"*.md"_s}, QDir::Files))
        EXPECT_TRUE(listed.contains(page)) << qPrintable(page) << " is missing from the table";
    for (const QString& page : std::as_const(listed))
        EXPECT_TRUE(dir.exists(page)) << qPrintable(page) << " is no page of the manual";
}

} // namespace
