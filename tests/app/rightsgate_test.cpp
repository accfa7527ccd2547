// A user who may only look ("ansehen" on every function), and one who may
// look and print, opens every window of the menus. Every data-changing
// control a window declares with its rights gate is hidden, greyed or refused
// when reached anyway, before any question; prints are left to the one who
// may print and taken from the other, and no table of the working or the
// archive database changes: row counts and a checksum of every table are the
// same before and after. The table is the gates' declarations, so a window
// declared later is checked too.
#include "appwindowsfixture.h"
#include "core/data/masterrules/turnover.h"
#include "core/gui/rightsgate.h"
#include "core/rights/functionright.h"
#include "datasnapshot.h"
#include "platform/table/database.h"
#include "platform/widgets/userprompts.h"

#include <QAbstractButton>
#include <QAction>
#include <QTimer>

using namespace Qt::StringLiterals;
using Kind = MessagePresenter::Kind;

namespace {

using apptest::ChangedTables;
using apptest::Snapshot;
using apptest::TakeSnapshot;

bool takenAway(const QObject* control) {
    if (const auto* w = qobject_cast<const QWidget*>(control))
        return w->isHidden() || !w->isEnabled();
    if (const auto* a = qobject_cast<const QAction*>(control))
        return !a->isVisible() || !a->isEnabled();
    return false;
}

bool isRefusal(const QString& text) {
    return text.startsWith(u"Sie haben keine Berechtigung"_s);
}

// The restricted user's rights on every function: "ansehen", or "ansehen"
// and "drucken".
class RestrictedUser : public apptest::AppWindows, public ::testing::WithParamInterface<quint8> {
protected:
    void SetUp() override {
        AppWindows::SetUp();
        TUserRec viewer = rightstest::User(u"Hilfe"_s, u"Geheim1"_s, ukUser);
        for (int f = 1; f <= 80; ++f)
            viewer.rights.set(f, GetParam());
        CurrentUser = viewer;
        turnoverRowsOfThisYear();
        // The windows' own error boxes are recorded, not shown.
        widgets::setErrorPresenter([this](QWidget*, const QString& m) {
            presenter.boxes.append({Kind::Error, m});
            errors << current + u": "_s + m;
        });
        widgets::setQuestionPresenter(
            [this](QWidget*, const QString& q) { return presenter.show(Kind::Question, q, 0, 0); });
    }
    void TearDown() override {
        widgets::setErrorPresenter({});
        widgets::setQuestionPresenter({});
        AppWindows::TearDown();
    }

    // Reaches one declared entry anyway; a window it opens before any
    // refusal is closed and reported.
    void reach(const RightsGate& gate, const RightsGate::Entry& entry) {
        const QString where = gate.window().window()->objectName() + u" › "_s + entry.name;
        // What the list never does is no right anybody holds.
        if (entry.need == RightsGate::NotHere)
            return;
        ++checked;
        if (Holds(entry.need)) {
            // A print the user may: the gate leaves it to him.
            const bool print = (entry.need.right & rbPrint) && (GetParam() & rbPrint);
            if (!print)
                problems << where + u": deklariert mit einem Recht, das der Benutzer hat"_s;
            else if (entry.control && (entry.control->property("rightsGateHid").toBool() ||
                                       entry.control->property("rightsGateGreyed").toBool()))
                problems << where + u": Druck trotz Druckrecht genommen"_s;
            return;
        }
        const bool away = entry.control && takenAway(entry.control);
        const Snapshot before = TakeSnapshot();
        presenter.boxes.clear();
        QWidget* const outer = QApplication::activeModalWidget();
        QStringList opened;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == outer || !modal->isVisible())
                return;
            opened << modal->windowTitle();
            modal->close();
        });
        poll.start();
        entry.reach();
        poll.stop();
        QApplication::processEvents();
        bool refused = false;
        for (const auto& box : presenter.boxes) {
            // The refusal comes before any question, so none is asked at all
            // (this presenter answers "Nein", which would end the entry).
            if (box.kind == Kind::Question && !refused)
                problems << where + u": fragt „"_s + box.text + u"“ vor der Ablehnung"_s;
            refused = refused || isRefusal(box.text);
        }
        if (!opened.isEmpty())
            problems << where + u": öffnet ohne Recht "_s + opened.join(u", "_s);
        if (entry.kind == RightsGate::Kind::Key ? !refused : !(away || refused))
            problems << where + u": weder verborgen noch abgelehnt"_s;
        const QStringList changed = ChangedTables(before, TakeSnapshot());
        if (!changed.isEmpty())
            problems << where + u": ändert "_s + changed.join(u", "_s);
    }

    // The gates of a window and of the windows inside it; and its print
    // buttons, declared or not, are gone without the print right.
    void checkGatesOf(QWidget& top) {
        for (QAbstractButton* b : top.findChildren<QAbstractButton*>()) {
            QString caption = b->text();
            caption.remove(u'&');
            if (!(GetParam() & rbPrint) && (caption == u"Druck"_s || caption == u"Drucken"_s) &&
                b->isVisibleTo(&top) && b->isEnabled() &&
                !seen.contains(top.objectName() + u"|print|"_s + b->objectName()))
                problems << top.objectName() + u" › "_s + caption + u" (" + b->objectName() +
                                u"): Druck ohne Druckrecht sichtbar"_s;
            seen.insert(top.objectName() + u"|print|"_s + b->objectName());
        }
        for (RightsGate* gate : RightsGate::all()) {
            if (gate->window().window() != &top)
                continue;
            for (const RightsGate::Entry& entry : gate->entries()) {
                const QString key = top.objectName() + u'|' + entry.name;
                if (seen.contains(key))
                    continue;
                seen.insert(key);
                reach(*gate, entry);
            }
        }
    }

    int checked = 0;
    QString current; // the menu entry being tried
    QStringList errors;
    QSet<QString> seen;
    QStringList problems;
};

} // namespace

TEST_P(RestrictedUser, EveryDeclaredChangeIsHiddenGreyedOrRefusedAndNoTableChanges) {
    const Snapshot start = TakeSnapshot();
    for (const ModuleEntry& entry : ModuleEntries()) {
        if (!dispatcher.isAvailable(entry.id))
            continue;
        SCOPED_TRACE(entry.id.toStdString());
        current = entry.id;
        presenter.boxes.clear();
        bool opened = false;
        const QList<QWidget*> staying = openClosingModals(
            [&] { opened = dispatcher.run(entry.id) == ModuleDispatcher::Outcome::Opened; },
            [&](QWidget& modal) { checkGatesOf(modal); });
        EXPECT_TRUE(opened) << "the view right opens every entry";
        for (QWidget* w : staying) {
            checkGatesOf(*w);
            w->hide();
        }
    }
    checkGatesOf(*window);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u"\n"_s).toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u"\n"_s).toStdString();
    EXPECT_GT(checked, 40) << "the windows declare their data-changing controls";
    const QStringList changed = ChangedTables(start, TakeSnapshot());
    EXPECT_TRUE(changed.isEmpty()) << changed.join(u", "_s).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rights, RestrictedUser,
                         ::testing::Values(quint8(rbView), quint8(rbView | rbPrint)),
                         [](const auto& info) {
                             return std::string(info.param & rbPrint ? "AnsehenUndDrucken"
                                                                     : "Ansehen");
                         });
