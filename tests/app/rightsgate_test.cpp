// A user who may only look ("ansehen" on every function) opens every window
// of the menus. Every data-changing control a window declares with its rights
// gate is hidden, greyed or refused when reached anyway, and no table of the
// working or the archive database changes: row counts and a checksum of every
// table are the same before and after. The table is the gates' declarations,
// so a window declared later is checked too.
#include "appwindowsfixture.h"
#include "core/data/masterrules/turnover.h"
#include "core/gui/rightsgate.h"
#include "core/rights/functionright.h"
#include "platform/table/database.h"
#include "platform/widgets/userprompts.h"

#include <QAbstractButton>
#include <QAction>
#include <QCryptographicHash>
#include <QMap>
#include <QTimer>

using namespace Qt::StringLiterals;
using Kind = MessagePresenter::Kind;

namespace {

struct TableState {
    qint64 rows = 0;
    QByteArray sum;
    friend bool operator==(const TableState&, const TableState&) = default;
};
using Snapshot = QMap<QString, TableState>;

// Every table of both databases: its row count and a hash of its rows in
// their stored order.
Snapshot snapshot() {
    Snapshot result;
    for (const QString& alias : {u"LumoDB"_s, u"AblageDB"_s}) {
        const auto db = table::aliases::database(alias);
        for (const QString& name : db->tableNames()) {
            if (db->isTemporaryTable(name))
                continue;
            QStringList columns;
            for (const table::ColumnInfo& c : db->columns(name))
                columns << u"quote(\"%1\")"_s.arg(c.name);
            const QString quoted = u"\"%1\""_s.arg(name);
            TableState state;
            state.rows = db->selectValue(u"SELECT count(*) FROM "_s + quoted).toLongLong();
            const QString rows =
                db->selectValue(u"SELECT group_concat(%1, char(10)) FROM (SELECT * FROM %2 "
                                u"ORDER BY rowid)"_s.arg(columns.join(u"||'|'||"_s), quoted))
                    .toString();
            state.sum = QCryptographicHash::hash(rows.toUtf8(), QCryptographicHash::Sha1);
            result.insert(alias + u':' + name, state);
        }
    }
    return result;
}

// The tables present in both whose rows differ.
QStringList changedTables(const Snapshot& before, const Snapshot& after) {
    QStringList changed;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const auto other = after.constFind(it.key());
        if (other != after.cend() && !(*other == *it))
            changed << u"%1 (%2 -> %3 Zeilen)"_s.arg(it.key()).arg(it->rows).arg(other->rows);
    }
    return changed;
}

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

class ViewOnlyUser : public apptest::AppWindows {
protected:
    void SetUp() override {
        AppWindows::SetUp();
        TUserRec viewer = rightstest::User(u"Hilfe"_s, u"Geheim1"_s, ukUser);
        for (int f = 1; f <= 80; ++f)
            viewer.rights.set(f, rbView);
        CurrentUser = viewer;
        // The year the turnover columns count is the record rules' own
        // bookkeeping, moved on by the first showing in a new year: the rows
        // start in this year, as a firm's rows do after its first day.
        const auto db = table::aliases::database(u"LumoDB"_s);
        for (const auto& [name, field] :
             {std::pair{u"Kunden"_s, u"K_Aktjahr"_s}, std::pair{u"Liefrnt"_s, u"K_Aktjahr"_s},
              std::pair{u"Artikel"_s, u"A_AktJahr"_s}})
            db->execSql(u"UPDATE \"%1\" SET \"%2\" = ?"_s.arg(name, field), {TodayYear});
        for (table::Table* t : dm->tables())
            if (t->isOpen())
                t->refresh();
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
        ++checked;
        if (Holds(entry.need)) {
            problems << where + u": deklariert mit einem Recht, das nur ansehen gibt"_s;
            return;
        }
        const bool away = entry.control && takenAway(entry.control);
        const Snapshot before = snapshot();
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
        for (const auto& box : presenter.boxes)
            refused = refused || isRefusal(box.text);
        if (!opened.isEmpty())
            problems << where + u": öffnet ohne Recht "_s + opened.join(u", "_s);
        if (entry.kind == RightsGate::Kind::Key ? !refused : !(away || refused))
            problems << where + u": weder verborgen noch abgelehnt"_s;
        const QStringList changed = changedTables(before, snapshot());
        if (!changed.isEmpty())
            problems << where + u": ändert "_s + changed.join(u", "_s);
    }

    // The gates of a window and of the windows inside it; and its print
    // buttons, declared or not, are gone without the print right.
    void checkGatesOf(QWidget& top) {
        for (QAbstractButton* b : top.findChildren<QAbstractButton*>()) {
            QString caption = b->text();
            caption.remove(u'&');
            if ((caption == u"Druck"_s || caption == u"Drucken"_s) && b->isVisibleTo(&top) &&
                b->isEnabled() && !seen.contains(top.objectName() + u"|print|"_s + b->objectName()))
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

TEST_F(ViewOnlyUser, EveryDeclaredChangeIsHiddenGreyedOrRefusedAndNoTableChanges) {
    const Snapshot start = snapshot();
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
    const QStringList changed = changedTables(start, snapshot());
    EXPECT_TRUE(changed.isEmpty()) << changed.join(u", "_s).toStdString();
}
