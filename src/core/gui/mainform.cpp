/*
 * Builds the program's main window: a menu bar of module entries and fixed commands, a tool-bar
 * panel of buttons with a clock, and hooks that other parts install into it. Module menu actions
 * and tool-bar buttons are recorded per entry id in m_entryWidgets, so refreshModuleEntries and
 * ApplyMenuRights can enable, disable and annotate them together. Every such click goes through
 * runEntry, which hands the id to the dispatcher and turns Abort, Refusal and DbError into
 * silence, an info or an error message. The constructor sets global state such as F_LumoMain, the
 * sound player and the window-settling callback, and the destructor releases it. Closing the
 * window settles and closes every other window before the event loop quits.
 */
#include "core/gui/mainform.h"

#include "core/doorgate.h"
#include "core/gui/aboutbox.h"
#include "core/gui/datasafetymenu.h"
#include "core/gui/f_editugroups.h"
#include "core/gui/f_editurights.h"
#include "core/gui/formstorage.h"
#include "core/gui/helpview.h"
#include "core/gui/loginform.h"
#include "core/gui/menuentryrights.h"
#include "core/gui/pageview.h"
#include "core/gui/placement.h"
#include "core/gui/programend.h"
#include "core/gui/rightsgate.h"
#include "core/gui/splashform.h"
#include "core/gui/wavsoundplayer.h"
#include "core/messages/manuals.h"
#include "core/messages/messages.h"
#include "core/messages/splashstatus.h"
#include "core/messages/syslog.h"
#include "core/moduleentries.h"
#include "core/rights/rights.h"
#include "core/settings/formlayoutreset.h"
#include "core/settings/programsettings.h"
#include "core/settings/settingsfiles.h"
#include "core/values/datetext.h"
#include "platform/errors.h"
#include "platform/table/writeguard.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>

using namespace Qt::StringLiterals;

// Set once from the current date in FormCreate, and zero until the main window has been created.
int StartYear = 0;
int StartMonth = 0;
int StartDay = 0;
bool SplashStatusOn = true;
// Points at the live main window from the end of construction until destruction, and is null
// otherwise; GetKopieVermerk and SetKopieVermerk check for that null.
TF_LumoMain* F_LumoMain = nullptr;

namespace {

// The caption of the closing entry that FinishMenu adds to every menu.
const QString kAbbrechen = u"Abbrechen"_s;

// Entries of "Sonstiges" whose work lives in a library above this window.
QHash<QString, std::function<void()>>& otherActions() {
    // A function-local static, so SetOtherMenuAction can register work before any window exists.
    // buildMenus reads it once, so a later registration does not reach a menu already built.
    static QHash<QString, std::function<void()>> actions;
    return actions;
}

// The entries of "Sonstiges" that write the client's tables: the right each
// needs (invoice templates are new rows of function 11, the address book's
// of function 62, print forms of the layout editor's function 61), and what
// a disabled entry waits for.
const struct {
    const char16_t* caption;
    const char16_t* waitsFor;
    FunctionRight need;
} kPendingOther[] = {
    {u"Rechnungsvorlagen konvertieren", u"die Umstellung der alten Rechnungsvorlagen",
     CreateRightOf(11)},
    {u"Adressdatenbank erstellen", u"das Adressbuch", CreateRightOf(62)},
    {u"Neue Druckformulare einbinden", u"die Wartung der Datenbank", CreateRightOf(61)},
};

// The tool-bar buttons' text colours: masters blue, documents navy, open
// items red.
QColor buttonColour(const QString& caption) {
    // Checked by prefix, so any caption starting with it is red. Exact matches against the
    // document list are navy, and everything else is blue.
    if (caption.startsWith(u"Off. Post."_s))
        return QColor(0xC0, 0x00, 0x00);
    static const QStringList documents = {u"Lieferscheine"_s, u"Angebote"_s, u"Rechnungen"_s,
                                          u"Aufträge"_s, u"Wareneing."_s};
    if (documents.contains(caption))
        return QColor(0x00, 0x00, 0x80);
    return QColor(0x00, 0x00, 0xFF);
}

// A small drawn symbol: a sheet with a coloured band and the button's
// initial.
QIcon drawButtonIcon(const QString& caption, const QColor& colour) {
    // Drawn on a transparent 16x16 pixmap, which the tool-bar button then shows at 14x14.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour.darker(130), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(1.5, 0.5, 13, 15), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRect(QRectF(2, 1, 12, 5));
    QFont font(u"Arial"_s);
    font.setPixelSize(9);
    font.setBold(true);
    p.setFont(font);
    p.setPen(colour);
    // Only the caption's first character is drawn; an empty caption draws no letter.
    p.drawText(QRectF(2, 6, 12, 10), Qt::AlignCenter, caption.left(1));
    return QIcon(pixmap);
}

QString menuTitleOf(ModuleMenu menu) {
    switch (menu) {
    case ModuleMenu::Datenbanken:
        return u"Datenbanken"_s;
    case ModuleMenu::Einstellungen:
        return u"Einstellungen"_s;
    case ModuleMenu::Statistiken:
        return u"Statistiken"_s;
    case ModuleMenu::Datenablage:
        return u"Datenablage"_s;
    }
    // Reached only for a value outside the four cases, which gives an empty menu title.
    return {};
}

} // namespace

// Shared by the pending Sonstiges entries and refreshModuleEntries, so both word a missing part
// the same way.
QString PendingEntryToolTip(const QString& waitsFor) {
    return u"Noch nicht verfügbar: wartet auf "_s + waitsFor + u'.';
}

void SetOtherMenuAction(const QString& caption, std::function<void()> action) {
    otherActions().insert(caption, std::move(action));
}

QString MainWindowBaseCaption() {
    return u"Domvera  "_s + VersionText + QString(6, u' ') +
           u"© Domvera-Entwicklung. Alle Rechte vorbehalten."_s + QString(40, u' ');
}

bool GetKopieVermerk() {
    // False when no main window exists. The hidden check box holds the value, and the form storage
    // keeps it between runs as RgKopieVermerk.checked.
    return F_LumoMain && F_LumoMain->RgKopieVermerk->isChecked();
}

void SetKopieVermerk(bool value) {
    if (F_LumoMain)
        F_LumoMain->RgKopieVermerk->setChecked(value);
}

TF_LumoMain::TF_LumoMain(ModuleDispatcher& dispatcher, QWidget* parent)
    : QMainWindow(parent), m_dispatcher(dispatcher),
      m_clock([] { return QDateTime::currentDateTime(); }) {
    setObjectName(u"F_LumoMain"_s);
    // The modules of the application core itself.
    if (!m_dispatcher.isAvailable(u"EditGroupRightsClick"_s))
        m_dispatcher.setOpener(u"EditGroupRightsClick"_s, [] { EditGroupRightsClick(F_LumoMain); });
    if (!m_dispatcher.isAvailable(u"EditUserRightsClick"_s))
        m_dispatcher.setOpener(u"EditUserRightsClick"_s, [] { EditUserRightsClick(F_LumoMain); });
    // Without a browser on the desktop the manual's pages show in the program.
    InstallDocumentViewers();
    // A player installed before (tests record the sounds) stays in charge.
    if (SoundPlayer* installed = SetSoundPlayer(nullptr)) {
        SetSoundPlayer(installed);
    } else {
        m_soundPlayer = std::make_unique<WavSoundPlayer>();
        SetSoundPlayer(m_soundPlayer.get());
    }
    FormCreate();
    // Set after FormCreate, so code run during creation still sees the previous value.
    F_LumoMain = this;
    SetMainForm(this);
    // A run settles the other windows as the program's end does, leaving them open.
    SetWindowSettling([this](const QString& goOn) {
        // The callback captures this, which is why the destructor clears it before the window goes
        // away.
        return SettleEveryOtherWindow(*this, WayOut{false, goOn});
    });
}

TF_LumoMain::~TF_LumoMain() {
    if (m_soundPlayer)
        SetSoundPlayer(nullptr);
    // Only the window that is currently F_LumoMain clears the globals, so destroying another
    // instance leaves the live one registered.
    if (F_LumoMain == this) {
        SetWindowSettling({});
        F_LumoMain = nullptr;
        if (MainForm() == this)
            SetMainForm(nullptr);
    }
}

void TF_LumoMain::FormCreate() {
    SetSplashStatus(u"LumoMain"_s);
    setWindowTitle(MainWindowBaseCaption());
    // These record the day the window was created, not the current day, and they do not follow the
    // clock.
    const QDate today = QDate::currentDate();
    StartYear = today.year();
    StartMonth = today.month();
    StartDay = today.day();
    ReadPartopt();
    ReadTabstops();

    // Never shown; it only holds the copy-note flag so the form storage can save and restore it by
    // object name.
    RgKopieVermerk = new QCheckBox(u"Kopie"_s, this);
    RgKopieVermerk->setObjectName(u"RgKopieVermerk"_s);
    RgKopieVermerk->setVisible(false);

    buildMenus();
    buildToolBar();

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    // Called once before the timer starts, so the clock is filled without waiting for the first
    // second.
    Timer1Timer();
    Timer1->start();

    setMinimumWidth(960);
    move(0, 0);
    // The height is the menu bar plus 62 pixels for the two button rows and the clock panel, which
    // reach down to y 57.
    resize(960, menuBar()->sizeHint().height() + 62);

    // Created after the menus and the check box exist, since the stored names find
    // VerlegenmitKalender1 and RgKopieVermerk by object name; the storage applies them on the
    // first Show.
    auto* storage = new FormStorage(this, kPlacementFile01, u"Main"_s, StoreState);
    storage->setStoredProperties({u"VerlegenmitKalender1.checked"_s, u"RgKopieVermerk.checked"_s});
    // Greys out entries whose modules are not available when the window is created.
    refreshModuleEntries();
}

void TF_LumoMain::buildToolBar() {
    Panel1 = new QFrame(this);
    Panel1->setObjectName(u"Panel1"_s);
    Panel1->setToolTip(u"Click: Adressverwaltung einblenden"_s);
    Panel1->setAutoFillBackground(true);
    setCentralWidget(Panel1);

    // The next free column for each row; each button's row picks its counter.
    int column[2] = {0, 0};
    // The order of ToolBarButtons decides each button's column within its row.
    for (const ToolBarButton& b : ToolBarButtons()) {
        auto* button =
            new QPushButton(drawButtonIcon(b.caption, buttonColour(b.caption)), b.caption, Panel1);
        button->setObjectName(u"btn_"_s + b.entryId);
        QFont font(u"Arial"_s);
        font.setBold(true);
        font.setPointSize(8);
        button->setFont(font);
        QPalette palette = button->palette();
        palette.setColor(QPalette::Active, QPalette::ButtonText, buttonColour(b.caption));
        palette.setColor(QPalette::Inactive, QPalette::ButtonText, buttonColour(b.caption));
        button->setPalette(palette);
        button->setIconSize(QSize(14, 14));
        // Columns are 96 pixels apart with 94-pixel buttons. Row 0 sits at y 3 and any other row
        // at y 31, so the third button of row 1 lands at x 4 + 96·2 = 196, y 31.
        button->setGeometry(4 + 96 * column[b.row]++, b.row == 0 ? 3 : 31, 94, 26);
        button->setFocusPolicy(Qt::NoFocus);
        // The entry id is captured by value, so each button runs its own entry.
        connect(button, &QPushButton::clicked, this, [this, id = b.entryId] { runEntry(id); });
        toolButtons.append(button);
        // Registered under its entry id, so refreshModuleEntries treats the button like the menu
        // action with the same id.
        m_entryWidgets[b.entryId].append(button);
    }

    Panel4 = new QFrame(Panel1);
    Panel4->setObjectName(u"Panel4"_s);
    auto* frame = static_cast<QFrame*>(Panel4);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Sunken);
    Panel4->setAutoFillBackground(true);
    QPalette clockPalette = Panel4->palette();
    clockPalette.setColor(QPalette::Window, QColor(0xF4, 0xF8, 0xFF));
    Panel4->setPalette(clockPalette);
    // Placed just after nine button columns: 4 + 96·9 + 2 = 870, so the 85-pixel clock ends at
    // 955, inside the 960-pixel minimum width.
    Panel4->setGeometry(4 + 96 * 9 + 2, 3, 85, 54);
    QFont clockFont(u"Arial"_s);
    clockFont.setBold(true);
    clockFont.setPointSize(9);
    lbDatum = new QLabel(Panel4);
    lbUhrzeit = new QLabel(Panel4);
    for (QLabel* label : {lbDatum, lbUhrzeit}) {
        label->setFont(clockFont);
        label->setAlignment(Qt::AlignCenter);
    }
    // A click on the bar's background or the clock shows the address book.
    for (QWidget* w :
         {Panel1, Panel4, static_cast<QWidget*>(lbDatum), static_cast<QWidget*>(lbUhrzeit)})
        w->installEventFilter(this);
    lbDatum->setGeometry(0, 6, 85, 20);
    lbUhrzeit->setGeometry(0, 28, 85, 20);
}

QMenu* TF_LumoMain::addMenu(const QString& title) {
    QMenu* menu = menuBar()->addMenu(title);
    menu->setObjectName(title);
    m_menus.append(menu);
    return menu;
}

void TF_LumoMain::finishMenu(QMenu* menu) {
    FinishMenu(menu);
}

// Every menu ends with a separator and a closing entry. Tool tips are switched on because disabled
// entries explain themselves there.
void FinishMenu(QMenu* menu) {
    menu->setToolTipsVisible(true);
    menu->addSeparator();
    // Closes the menu, nothing else.
    QObject::connect(menu->addAction(kAbbrechen), &QAction::triggered, menu, &QMenu::close);
}

void TF_LumoMain::buildMenus() {
    // The four module menus come first on the menu bar, in this order.
    for (ModuleMenu kind : {ModuleMenu::Datenbanken, ModuleMenu::Einstellungen,
                            ModuleMenu::Statistiken, ModuleMenu::Datenablage}) {
        QMenu* menu = addMenu(menuTitleOf(kind));
        for (const ModuleEntry& e : ModuleEntriesOf(kind)) {
            QAction* action = menu->addAction(e.caption);
            action->setObjectName(e.id);
            connect(action, &QAction::triggered, this, [this, id = e.id] { runEntry(id); });
            m_entryWidgets[e.id].append(action);
        }
        finishMenu(menu);
    }
    QMenu* datensicherung = addMenu(u"Datensicherung"_s);
    FillDatensicherungMenu(datensicherung, this);
    finishMenu(datensicherung);
    QMenu* importExport = addMenu(u"Import/Export"_s);
    FillImportExportMenu(importExport, this);
    finishMenu(importExport);
    // Filled by client switching.
    finishMenu(addMenu(u"Mandant"_s));

    QMenu* sonstiges = addMenu(u"Sonstiges"_s);
    connect(sonstiges->addAction(u"Über Domvera"_s), &QAction::triggered, this,
            [this] { ShowAboutBox(this); });
    VerlegenmitKalender1 = sonstiges->addAction(u"Verlegen mit Kalender"_s);
    VerlegenmitKalender1->setObjectName(u"VerlegenmitKalender1"_s);
    VerlegenmitKalender1->setCheckable(true);
    // Checked by default; the form storage overwrites it with the saved value on the first Show.
    VerlegenmitKalender1->setChecked(true);
    connect(sonstiges->addAction(u"Formulare Grundeinstellung"_s), &QAction::triggered, this,
            [this] { FormulareGrundeinstellungClick(); });
    SplashEinAus1 = sonstiges->addAction(u"Splash ein/aus"_s);
    SplashEinAus1->setCheckable(true);
    connect(SplashEinAus1, &QAction::triggered, this, [this] { SplashEinAusClick(); });
    connect(sonstiges->addAction(u"Passwort ändern"_s), &QAction::triggered, this,
            [this] { ChangeOwnPasswordClick(this); });
    // The conversions belong to the database maintenance, which installs
    // what it has built; the others wait, saying for what.
    for (const auto& pending : kPendingOther) {
        const QString caption = QString::fromUtf16(pending.caption);
        // value gives an empty function when nothing is registered under the caption. The entry
        // then becomes a pending one, with its waits-for text passed along.
        const auto work = otherActions().value(caption);
        // The required right goes along with the work, and the wait text is empty whenever work
        // exists.
        AddGatedEntry(sonstiges, this, caption, {pending.need}, work,
                      work ? QString() : QString::fromUtf16(pending.waitsFor));
    }
    connect(sonstiges->addAction(u"Programm beenden"_s), &QAction::triggered, this,
            [this] { close(); });
    finishMenu(sonstiges);

    QMenu* hilfe = addMenu(u"Hilfe"_s);
    connect(hilfe->addAction(u"Online-Handbuch"_s), &QAction::triggered, this,
            [] { ShowHandbuchIndex(); });
    const struct {
        QString caption;
        QString file;
    } manuals[] = {{u"Erste Schritte"_s, u"FirstSteps.pdf"_s},
                   {u"Domvera Handbuch"_s, u"Handbuchv2x.pdf"_s},
                   {u"Update Version 2.20/2.30"_s, u"AddV230.pdf"_s}};
    // Without a PDF viewer each shows the same manual's HTML pages.
    for (const auto& manual : manuals)
        connect(hilfe->addAction(manual.caption), &QAction::triggered, this,
                [file = manual.file] { ShowHandbuchFile(file); });
    connect(hilfe->addAction(u"Domvera Hilfesystem"_s), &QAction::triggered, this,
            [this] { ShowHelpView(this); });
    finishMenu(hilfe);

    QMenu* merkmale = addMenu(u"Merkmale"_s);
    merkmale->addAction(u"Kunden"_s);
    // Created but hidden, so menuNamed and menuItem can still find it.
    merkmale->menuAction()->setVisible(false);
}

// Matches the title exactly and returns the first such menu, or null.
QMenu* TF_LumoMain::menuNamed(const QString& title) const {
    for (QMenu* menu : m_menus)
        if (menu->title() == title)
            return menu;
    return nullptr;
}

QAction* TF_LumoMain::menuItem(const QString& menuTitle, const QString& caption) const {
    QMenu* menu = menuNamed(menuTitle);
    if (!menu)
        return nullptr;
    // Breadth-first over submenus: the first action with the caption wins, and entries of a menu
    // come before those of its submenus.
    QList<QMenu*> pending{menu};
    while (!pending.isEmpty()) {
        for (QAction* action : pending.takeFirst()->actions()) {
            if (action->text() == caption)
                return action;
            if (action->menu())
                pending.append(action->menu());
        }
    }
    return nullptr;
}

void TF_LumoMain::refreshModuleEntries() {
    for (auto it = m_entryWidgets.cbegin(); it != m_entryWidgets.cend(); ++it) {
        const bool available = m_dispatcher.isAvailable(it.key());
        // An id without a module entry is gated only by the dispatcher's availability.
        const ModuleEntry* entry = FindModuleEntry(it.key());
        // What the user may not open looks so: greyed, saying why.
        const QString kindRefusal = entry && entry->kindRefusal ? entry->kindRefusal() : QString();
        const bool allowed =
            kindRefusal.isEmpty() && (!entry || entry->right == 0 || HasViewRight(entry->right));
        // Tool-tip priority: a missing module first, then the entry's own refusal, then a missing
        // view right. An available entry with right 0 and no refusal is enabled with no tip.
        const QString tip =
            !available && entry
                ? PendingEntryToolTip(u"den Programmteil „"_s + entry->caption + u"“"_s)
            : !kindRefusal.isEmpty() ? kindRefusal
            : !allowed ? RefusalText(FunctionRight{entry->right, rbView}).replace(u'\r', u'\n')
                       : QString();
        // All actions and buttons of one id get identical enabled state and tool tip.
        for (QObject* object : it.value()) {
            if (auto* action = qobject_cast<QAction*>(object)) {
                action->setEnabled(available && allowed);
                action->setToolTip(tip);
            } else if (auto* widget = qobject_cast<QWidget*>(object)) {
                widget->setEnabled(available && allowed);
                widget->setToolTip(tip);
            }
        }
    }
}

void TF_LumoMain::runEntry(const QString& id) {
    // id is taken by reference, and work is called inside runGuarded before runEntry returns,
    // while id is still alive.
    runGuarded([this, &id] { m_dispatcher.run(id); });
}

void TF_LumoMain::runGuarded(const std::function<void()>& work) {
    // Abort ends the work silently, a Refusal is shown as information and a DbError as an error;
    // any other exception passes on to the caller.
    try {
        work();
    } catch (const Abort&) {
    } catch (const Refusal& refusal) {
        ShowInfo(refusal.message());
    } catch (const DbError& error) {
        ShowError(error.message());
    }
}

void TF_LumoMain::ApplyMenuRights() {
    // The toggle mirrors whether a splash window currently exists and is visible.
    SplashEinAus1->setChecked(SplashForm && SplashForm->isVisible());
    const struct {
        const char16_t* title;
        int right;
    } rules[] = {{u"Einstellungen", 33}, {u"Import/Export", 54},  {u"Mandant", 55},
                 {u"Sonstiges", 56},     {u"Datensicherung", 48}, {u"Datenablage", 40}};
    // A menu is hidden, not disabled, when its view right is missing; this loop never makes a menu
    // visible.
    for (const auto& rule : rules)
        if (!HasViewRight(rule.right))
            menuNamed(QString::fromUtf16(rule.title))->menuAction()->setVisible(false);
    if (QAction* reorg = menuItem(u"Datensicherung"_s, u"Datenreorganisation"_s))
        reorg->setVisible(HasViewRight(52));
    refreshModuleEntries();
    RightsGate::of(*this).apply();
    // After the gate: an entry whose service is missing stays greyed.
    for (QMenu* menu : std::as_const(m_menus))
        ApplyEntryRights(menu);
    // Handles pending events, so the changed menus take effect before ApplyMenuRights returns.
    QCoreApplication::processEvents();
}

void TF_LumoMain::setClock(Clock clock) {
    m_clock = std::move(clock);
    // Redraws at once after the clock is replaced, without waiting for the next timer tick.
    Timer1Timer();
}

void TF_LumoMain::Timer1Timer() {
    const QDateTime now = m_clock();
    lbUhrzeit->setText(now.time().toString(u"hh:mm:ss"_s));
    const QDate date = now.date();
    const QString dateText = PackedDateToStr(
        TPackedDate(quint16(date.year()), quint8(date.month()), quint8(date.day())));
    // The date label changes only when the date text differs, so it is set once a day rather than
    // every second.
    if (lbDatum->text() != dateText)
        lbDatum->setText(dateText);
}

void TF_LumoMain::FormulareGrundeinstellungClick() {
    if (!ResetFormLayouts())
        ShowError(u"Die Formular-Einstellungen konnten nicht vollständig zurückgesetzt werden."_s);
    else
        ShowInfo(u"Die Formulare wurden auf die Grundeinstellung zurückgesetzt: jedes Fenster "
                 u"öffnet wieder an seinem vorgesehenen Platz in seiner vorgesehenen Größe. "
                 u"Spaltenbreiten und der zuletzt angemeldete Benutzer bleiben erhalten."_s);
}

void TF_LumoMain::SplashEinAusClick() {
    // Raising on both sides of ShowSplash keeps the main window above whatever the splash call
    // brings up.
    raise();
    ShowSplash(SplashEinAus1->isChecked(), width());
    raise();
    activateWindow();
}

void TF_LumoMain::FormActivate() {
    if (SplashForm)
        SplashForm->resize(width(), SplashForm->height());
    SplashStatusOn = SplashEinAus1->isChecked();
    SetSplashStatusText(QString());
    Panel4->setVisible(!ServiceMode);
    // The work of the first activation (default cost types, the company's cost
    // switch, the tours' next dates, the layout import) is installed by the
    // program, which knows the modules this library must not reach.
    const bool first = m_firstActivation;
    // Cleared before the work runs, so even if the work throws, every later activation passes
    // false.
    m_firstActivation = false;
    // The tours' next dates and the other bookkeeping of an activation are
    // the program's own, whoever works and whatever window is open.
    const table::UnguardedWrites own;
    if (m_activationWork)
        m_activationWork(first);
}

void TF_LumoMain::setActivationWork(ActivationWork work) {
    m_activationWork = std::move(work);
}

void TF_LumoMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Only gaining activation counts, since losing it sends ActivationChange too.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

bool TF_LumoMain::eventFilter(QObject* watched, QEvent* event) {
    // The filter is installed only on the panel, the clock frame and its labels, so a mouse
    // release on any of them opens TF_Adress when it is available; the buttons are not filtered.
    if (event->type() == QEvent::MouseButtonRelease && m_dispatcher.isAvailable(u"TF_Adress"_s)) {
        runEntry(u"TF_Adress"_s);
        // Consumed so the watched widget does not handle the release as well.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TF_LumoMain::closeEvent(QCloseEvent* event) {
    // A second close while the first one asks about a window waits for its
    // answer.
    if (m_ending) {
        event->ignore();
        return;
    }
    // m_ending returns to false when closeEvent returns by any path, so a later close can try
    // again.
    const QScopedValueRollback ending(m_ending, true);
    // Pending events are handled before settling, and a close arriving meanwhile is ignored by the
    // check above.
    QCoreApplication::processEvents();
    // Closing the main window ends the program: the other windows close
    // first, as their own close does. What one of them cannot store is named
    // with the choice of ending without it or going back to it; after that
    // none of them, nor a message on the way, keeps the process alive.
    if (!SettleEveryOtherWindow(*this, ProgramEndWay())) {
        // If any window cannot be settled, the close is refused and the program keeps running.
        event->ignore();
        return;
    }
    CloseEveryOtherWindow(*this);
    WriteLog(u"LOGOUT PROGEND"_s);
    QMainWindow::closeEvent(event);
    event->accept();
    // Ends the event loop after the close has been accepted and the logout has been logged.
    QuitEventLoop();
}
