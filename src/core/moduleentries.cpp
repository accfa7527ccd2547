/*
 * Builds a fixed table of menu entries once and answers lookups by id and by menu; the tool-bar
 * buttons point into that table by id. ModuleDispatcher keeps one opener per entry id, an optional
 * locator, and the set of guarded ids whose opening is still in progress. Openers must be
 * registered through setOpener, which accepts only ids the table holds. run then looks the entry
 * up, turns away a guarded entry that is already running, and checks the entry's view right. It
 * then requires an opener, follows the entry's address link, and calls the opener directly or
 * through the installed ModuleOpening wrapper.
 */
#include "core/moduleentries.h"

#include "core/rights/rights.h"
#include "platform/errors.h"

using namespace Qt::StringLiterals;

namespace {

// With the defaults, locate 0 means no address-book link and guarded false means no reentry guard;
// kindRefusal stays nullptr.
ModuleEntry entry(const QString& id, ModuleMenu menu, const QString& caption, int right,
                  char locate = 0, bool guarded = false) {
    return ModuleEntry{id, menu, caption, right, locate, guarded};
}

// A rights editor of the settings menu: the user's kind decides.
ModuleEntry kindEntry(const QString& id, const QString& caption, QString (*refusal)()) {
    // Right 0 makes run skip the view-right check entirely for the rights editors.
    ModuleEntry e = entry(id, ModuleMenu::Einstellungen, caption, 0);
    e.kindRefusal = refusal;
    return e;
}

// Emergency services, keys and external services belong to the objects
// (function 10), the address book to function 62, the short lists of the
// settings to the settings menu (33), the turnover statistics to the
// function whose documents they sum. Only the rights editors have none:
// the user's kind decides about them.
QList<ModuleEntry> buildEntries() {
    using enum ModuleMenu;
    // The list order is the menu order that ModuleEntriesOf keeps. Ids must stay unique because
    // FindModuleEntry returns the first match. For example, the caption "Rechnungen" appears
    // twice, but as ShowRechnungForm and ShowRechViewForm.
    return {
        entry(u"TF_Adress"_s, Datenbanken, u"Adressen"_s, 62),
        entry(u"ShowAngebotForm"_s, Datenbanken, u"Angebote"_s, 21),
        entry(u"ShowArtikelForm"_s, Datenbanken, u"Artikel"_s, 1),
        entry(u"ShowAuftragForm"_s, Datenbanken, u"Aufträge"_s, 22),
        entry(u"ShowBestellungForm"_s, Datenbanken, u"Bestellungen"_s, 57),
        entry(u"ShowFremdleistForm"_s, Datenbanken, u"Fremdleistungen"_s, 10),
        entry(u"ShowGutschriftForm"_s, Datenbanken, u"Gutschriften"_s, 25),
        entry(u"ShowBerichtForm"_s, Datenbanken, u"Kontrollberichte"_s, 19),
        entry(u"ShowKundenForm"_s, Datenbanken, u"Kunden"_s, 2, 'K'),
        entry(u"TF_Taetig"_s, Datenbanken, u"Leistungen"_s, 8),
        entry(u"ShowLieferantForm"_s, Datenbanken, u"Lieferanten"_s, 9, 'L'),
        entry(u"ShowLiefscheinForm"_s, Datenbanken, u"Lieferscheine"_s, 23),
        entry(u"ShowPersonalForm"_s, Datenbanken, u"Mitarbeiter"_s, 6, 'P'),
        entry(u"ShowNotdienstForm"_s, Datenbanken, u"Notdienste"_s, 10, 'N', true),
        entry(u"TF_Objekt"_s, Datenbanken, u"Objekte"_s, 10, 'O'),
        entry(u"ShowOpostenForm"_s, Datenbanken, u"Offene Ausgangsrechnungen"_s, 26),
        entry(u"ShowOpERForm"_s, Datenbanken, u"Offene Eingangsrechnungen"_s, 28),
        entry(u"ShowRechnungForm"_s, Datenbanken, u"Rechnungen"_s, 24),
        entry(u"ShowRgvListForm"_s, Datenbanken, u"Rechnungsvorlagen"_s, 64),
        entry(u"ShowSchluesselForm"_s, Datenbanken, u"Schlüsselverwaltung"_s, 10, 0, true),
        entry(u"ShowTaglistForm"_s, Datenbanken, u"Tageslisten"_s, 15),
        entry(u"ShowTermEditForm"_s, Datenbanken, u"Termine"_s, 20),
        entry(u"TF_Tour"_s, Datenbanken, u"Touren"_s, 14),
        entry(u"ShowRechEinForm"_s, Datenbanken, u"Wareneingang"_s, 27),
        entry(u"ShowZeiterfForm"_s, Datenbanken, u"Zeiterfassung"_s, 29),

        entry(u"ShowQformEditForm"_s, Einstellungen, u"Druckformulare verwalten"_s, 61),
        entry(u"ShowBankenForm"_s, Einstellungen, u"Banken"_s, 33),
        entry(u"ShowZahlIntervForm"_s, Einstellungen, u"Berichtsintervalle"_s, 33),
        kindEntry(u"EditGroupRightsClick"_s, u"Gruppenrechte bearbeiten"_s, &GroupAdminRefusal),
        kindEntry(u"EditUserRightsClick"_s, u"Benutzerrechte bearbeiten"_s, &UserAdminRefusal),
        entry(u"ShowDvGroupsForm"_s, Einstellungen, u"Dokument-Gruppen"_s, 35),
        entry(u"ShowFirmaForm"_s, Einstellungen, u"Firmendaten"_s, 34),
        entry(u"SelectKopfFussText"_s, Einstellungen, u"Kopf-/Fusstexte"_s, 33),
        entry(u"ShowKostartForm"_s, Einstellungen, u"Kostenarten"_s, 36),
        entry(u"ShowKrankenkasseForm"_s, Einstellungen, u"Krankenkassen"_s, 33),
        entry(u"ShowMengEinhForm"_s, Einstellungen, u"Mengeneinheiten"_s, 33),
        entry(u"ShowMwstForm"_s, Einstellungen, u"Mehrwertsteuer-Sätze"_s, 33),
        entry(u"ShowRechintForm"_s, Einstellungen, u"Rechnungstermine"_s, 33),
        entry(u"ShowZahlartForm"_s, Einstellungen, u"Zahlungsarten"_s, 33),
        entry(u"ShowZahlBedForm"_s, Einstellungen, u"Zahlungsbedingungen"_s, 33),
        entry(u"ShowZeitartForm"_s, Einstellungen, u"Zeitarten"_s, 37),

        entry(u"ShowKostsumOForm"_s, Statistiken, u"Kostensumme Objekt"_s, 38),
        entry(u"ShowKostsumKForm"_s, Statistiken, u"Kostenarten-Übersicht"_s, 38),
        entry(u"ShowUmStatKundForm"_s, Statistiken, u"Kundenumsatz"_s, 3),
        entry(u"ShowUmStatObjForm"_s, Statistiken, u"Objekt-Umsatz"_s, 10),
        entry(u"ShowUmStatLiefForm"_s, Statistiken, u"Lieferanten-Umsatz"_s, 9),
        entry(u"ShowUmStatGesamtForm"_s, Statistiken, u"Rechnungsliste"_s, 24),

        entry(u"ShowRechViewForm"_s, Datenablage, u"Rechnungen"_s, 41),
        entry(u"ShowGsViewForm"_s, Datenablage, u"Gutschriften"_s, 42),
        entry(u"ShowAngViewForm"_s, Datenablage, u"Angebote"_s, 43),
        entry(u"ShowAuftViewForm"_s, Datenablage, u"Aufträge"_s, 44),
        entry(u"ShowLiefViewForm"_s, Datenablage, u"Lieferscheine"_s, 45),
        entry(u"ShowBerAblageForm"_s, Datenablage, u"Kontrollberichte"_s, 46),
        entry(u"ShowRechEinViewForm"_s, Datenablage, u"Eingangsrechnungen"_s, 47),
        entry(u"ShowBestViewForm"_s, Datenablage, u"Bestellungen"_s, 63),
        entry(u"ShowZeiterfAblageForm"_s, Datenablage, u"Zeiterfassung"_s, 29),
    };
}

} // namespace

namespace {

// A function-local static is built on first use, so it never depends on the initialization order
// of other translation units.
ModuleOpening& moduleOpening() {
    static ModuleOpening opening;
    return opening;
}

} // namespace

void SetModuleOpening(ModuleOpening opening) {
    moduleOpening() = std::move(opening);
}

const QList<ModuleEntry>& ModuleEntries() {
    // The table is built once and never changed afterwards, so the pointers handed out by
    // FindModuleEntry stay valid for the whole run.
    static const QList<ModuleEntry> entries = buildEntries();
    return entries;
}

// This is a linear search over the table; an id not in the table gives nullptr rather than an
// exception.
const ModuleEntry* FindModuleEntry(const QString& id) {
    for (const ModuleEntry& e : ModuleEntries())
        if (e.id == id)
            return &e;
    return nullptr;
}

// The result is a copy, so callers may change it without touching the shared table.
QList<ModuleEntry> ModuleEntriesOf(ModuleMenu menu) {
    QList<ModuleEntry> result;
    for (const ModuleEntry& e : ModuleEntries())
        if (e.menu == menu)
            result.append(e);
    return result;
}

const QList<ToolBarButton>& ToolBarButtons() {
    // The first nine buttons sit in row 0 and the next nine in row 1. Every entryId names an id in
    // the entry table.
    static const QList<ToolBarButton> buttons = {
        {u"Artikel"_s, u"ShowArtikelForm"_s, 0},
        {u"Kunden"_s, u"ShowKundenForm"_s, 0},
        {u"Mitarbeiter"_s, u"ShowPersonalForm"_s, 0},
        {u"Touren"_s, u"TF_Tour"_s, 0},
        {u"Berichte"_s, u"ShowBerichtForm"_s, 0},
        {u"Lieferscheine"_s, u"ShowLiefscheinForm"_s, 0},
        {u"Angebote"_s, u"ShowAngebotForm"_s, 0},
        {u"Zeiterfassung"_s, u"ShowZeiterfForm"_s, 0},
        {u"Wareneing."_s, u"ShowRechEinForm"_s, 0},
        {u"Leistungen"_s, u"TF_Taetig"_s, 1},
        {u"Lieferanten"_s, u"ShowLieferantForm"_s, 1},
        {u"Objekte"_s, u"TF_Objekt"_s, 1},
        {u"Tageslisten"_s, u"ShowTaglistForm"_s, 1},
        {u"Termine"_s, u"ShowTermEditForm"_s, 1},
        {u"Rechnungen"_s, u"ShowRechnungForm"_s, 1},
        {u"Aufträge"_s, u"ShowAuftragForm"_s, 1},
        {u"Off. Post. AR"_s, u"ShowOpostenForm"_s, 1},
        {u"Off. Post. ER"_s, u"ShowOpERForm"_s, 1},
    };
    return buttons;
}

void ModuleDispatcher::setOpener(const QString& id, Opener opener) {
    // An unknown id fails at registration, not later in run. Registering a second opener for the
    // same id replaces the first one.
    if (!FindModuleEntry(id))
        throw DbError(u"Unbekannter Menüeintrag: %1"_s.arg(id));
    m_openers.insert(id, std::move(opener));
}

void ModuleDispatcher::setLocator(Locator locator) {
    m_locator = std::move(locator);
}

bool ModuleDispatcher::isAvailable(const QString& id) const {
    // An id counts as available only if an opener is stored for it and that opener is not an empty
    // std::function.
    const auto it = m_openers.constFind(id);
    return it != m_openers.constEnd() && *it;
}

ModuleDispatcher::Outcome ModuleDispatcher::run(const QString& id) {
    // The checks run in a fixed order: an unknown id throws, a guarded entry already running
    // returns Busy, a missing right returns Refused, and only after that does a missing opener
    // throw.
    const ModuleEntry* e = FindModuleEntry(id);
    if (!e)
        throw DbError(u"Unbekannter Menüeintrag: %1"_s.arg(id));
    // Only ShowNotdienstForm and ShowSchluesselForm are guarded. Their id stays in m_running only
    // while this call is inside the opener, so a nested run of the same id returns Busy.
    if (e->reentryGuarded && m_running.contains(id))
        return Outcome::Busy;
    if (e->right != 0 && !CheckViewRight(e->right))
        return Outcome::Refused;
    if (!isAvailable(id))
        throw DbError(
            u"Der Programmteil \"%1\" ist in dieser Version nicht enthalten."_s.arg(e->caption));
    // The destructor removes the id on every way out, including an exception from the locator or
    // the opener. For an unguarded entry, active is false, so it never removes an id it did not
    // add.
    struct RunningMark {
        QSet<QString>& set;
        QString id;
        bool active;
        ~RunningMark() {
            if (active)
                set.remove(id);
        }
    } mark{m_running, id, e->reentryGuarded};
    if (e->reentryGuarded)
        m_running.insert(id);
    // For example, ShowKundenForm passes 'K' to the locator. Nothing happens if no locator is set.
    if (e->locate != 0 && m_locator)
        m_locator(e->locate);
    // QHash::value returns a copy, so the opener stays alive even if setOpener replaces it during
    // the call.
    const Opener open = m_openers.value(id);
    // The wrapper receives the entry and the opener and decides for itself how to call it.
    if (moduleOpening())
        moduleOpening()(*e, open);
    else
        open();
    // Opened only means the opener or the wrapper was called without throwing.
    return Outcome::Opened;
}
