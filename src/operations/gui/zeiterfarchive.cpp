/*
 * Moves time records up to a chosen day into the archive, with a progress panel over the time
 * entry window. RunZeiterfArchive checks that records exist and asks for the limit date.
 * ArchiveZeiterfFrom then offers a backup and runs ArchiveZeiterf on an ArchiveConnection, whose
 * progress callback feeds ArchivePanel. For its lifetime the panel shows a counter, holds the wait
 * cursor and keeps the run buttons disabled. Leaving the inner scope ends the connection and the
 * panel before the window's day filter is reset and the count of moved records is shown.
 */
#include "operations/gui/zeiterfarchive.h"

#include "commercial/companysettings.h"
#include "core/data/dailyrules/berichteprompt.h"
#include "core/data/datamodule.h"
#include "core/messages/messages.h"
#include "core/values/conversions.h"
#include "core/values/datetimevalue.h"
#include "datasafety/autobackup.h"
#include "datasafety/documentarchive/archiveconnection.h"
#include "masterdata/dialogs/tf_daterange.h"
#include "operations/archivedtimerecords.h"
#include "operations/countedtexts.h"
#include "operations/gui/tf_zeiterf.h"
#include "operations/timerecordarchive.h"
#include "platform/widgets/datagrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// "PanelCount" over the middle of the window, the wait cursor and the run
// buttons disabled while it exists; each button gets its own state back.
class ArchivePanel {
public:
    // Names with no button in the window are skipped. Each button found is stored with its current
    // state before it is disabled, so a button that was disabled before the run stays disabled
    // after it.
    explicit ArchivePanel(TF_Zeiterf& window) {
        for (const auto* name : {u"BitBtn1", u"BitBtn2", u"sbtnPrintObj", u"sbtnPrintPers",
                                 u"sbtnImport", u"sbtnChipdrive"})
            if (QPushButton* b = window.button(QString::fromUtf16(name))) {
                m_buttons.push_back({b, b->isEnabled()});
                b->setEnabled(false);
            }
        m_panel = new QFrame(&window);
        m_panel->setObjectName(u"PanelCount"_s);
        m_panel->setFrameShape(QFrame::Panel);
        m_panel->setFrameShadow(QFrame::Raised);
        m_panel->setAutoFillBackground(true);
        auto* column = new QVBoxLayout(m_panel);
        m_title = new QLabel(u"Datenauslagerung"_s, m_panel);
        m_title->setObjectName(u"Label15"_s);
        m_title->setAlignment(Qt::AlignCenter);
        // The counter starts at zero, padded by IntToStrWidth to width 5.
        m_count = new QLabel(IntToStrWidth(0, 5), m_panel);
        m_count->setObjectName(u"lbCount"_s);
        m_count->setAlignment(Qt::AlignCenter);
        QFont big = m_count->font();
        // Both labels use the counter's font, half again as large and bold, so 10 pt becomes 15
        // pt.
        big.setPointSizeF(big.pointSizeF() * 1.5);
        big.setBold(true);
        m_title->setFont(big);
        m_count->setFont(big);
        column->addWidget(m_title);
        column->addWidget(m_count);
        m_panel->resize(260, 90);
        // The panel is centred in the window: in a 1000 by 600 window the 260 by 90 panel goes to
        // 370, 255.
        m_panel->move((window.width() - m_panel->width()) / 2,
                      (window.height() - m_panel->height()) / 2);
        m_panel->show();
        m_panel->raise();
        // Qt stacks override cursors, and the destructor's single restore pops exactly this one.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Paints at once, so the panel is visible before the first record is counted. This also
        // restarts the timer that show() measures against.
        repaint();
    }
    ~ArchivePanel() {
        // Undoes the constructor in reverse order: the cursor is restored, the panel is deleted
        // together with its child labels, and then every recorded button gets back the state it
        // had.
        QApplication::restoreOverrideCursor();
        delete m_panel;
        for (const auto& [button, enabled] : m_buttons)
            button->setEnabled(enabled);
    }
    // A copy would delete the panel and pop the cursor a second time.
    ArchivePanel(const ArchivePanel&) = delete;
    ArchivePanel& operator=(const ArchivePanel&) = delete;

    void show(TimeArchivePhase phase, int count) {
        // The first report of the cost entry phase changes the title once and is painted at once,
        // whatever the timer says.
        if (phase == TimeArchivePhase::CostEntries && !m_costPhase) {
            m_costPhase = true;
            m_title->setText(u"Kosteneinträge löschen"_s);
            m_count->setText(IntToStrWidth(count, 5));
            repaint();
            return;
        }
        // Later reports always update the text but paint only when 40 ms have passed since the
        // last paint.
        m_count->setText(IntToStrWidth(count, 5));
        // A repaint costs more than a record: the counter moves visibly, no more.
        if (m_shown.elapsed() >= 40)
            repaint();
    }

private:
    // Only painting: the buttons of the window stay unpressable while the
    // run's transaction is open.
    void repaint() {
        m_shown.restart();
        m_panel->repaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

    QFrame* m_panel = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_count = nullptr;
    std::vector<std::pair<QPushButton*, bool>> m_buttons;
    bool m_costPhase = false;
    QElapsedTimer m_shown;
};

} // namespace

void ArchiveZeiterfFrom(TF_Zeiterf& window, const QDate& limit) {
    if (OfferRunBackup(
            DataModule1(), u"F_AutoSichernAblage"_s, u"Datenübertragung"_s,
            AutoBackupComment(u"Autosicherung vor Auslagerung der Arbeitszeiten am  "_s)) ==
        AutoBackupOutcome::Stopped)
        return;
    // Lets the time grid repaint before the panel covers the window, with user input still held
    // back.
    window.timeGrid().viewport()->update();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    TimeArchiveResult result;
    {
        // Declared in this order so the connection ends before the panel, and both end before the
        // day filter and the message, so the buttons and the cursor are back when the message
        // shows.
        ArchivePanel panel(window);
        ArchiveConnection connection;
        result = ArchiveZeiterf(connection, limit, [&panel](TimeArchivePhase phase, int count) {
            panel.show(phase, count);
        });
    }
    // Shows the window's day again now that records have been moved.
    window.SetDayFilter(window.formDate());
    ShowInfo(ArchivedTimeRecordsText(result.moved));
}

void RunZeiterfArchive(TF_Zeiterf& window) {
    const QDate last = GetLastZeiterfDatum();
    // With no recorded date there is nothing to archive, and no dialog appears.
    if (!last.isValid()) {
        ShowError(u"Es wurden noch keine Arbeitszeitdaten erfasst!"_s);
        return;
    }
    // The proposal is computed from today. The dialog shows the last recorded day next to it, and
    // the chosen day is read back from limit.
    TDateTime limit = DateTimeOfDate(ProposedZeiterfArchiveLimit(QDate::currentDate()));
    // A false return ends here, before any backup is offered.
    if (!EnterLimitDate(limit, window.x() + 542, window.y() + 376, DateTimeOfDate(last),
                        u"Arbeitszeiten auslagern bis einschließlich"_s,
                        u"Arbeitszeiten sind erfasst bis einschließlich"_s))
        return;
    ArchiveZeiterfFrom(window, DateOfDateTime(limit));
}
