// Every window the menus open fits a 1366 x 768 desktop with a 40-pixel task
// bar: its frame and its buttons lie within the screen's available part, and
// no caption, field text or list entry it shows is cut. The table runs over
// the openers the modules register with the dispatcher, so a window
// registered later is checked too.
#include "appwindowsfixture.h"
#include "platform/widgets/screenfit.h"
#include "support/cuttexts.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QSet>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

using apptest::kRoom;
using WindowFit = apptest::AppWindows;

QString describe(const QWidget& w) {
    return (w.windowTitle().isEmpty() ? w.objectName() : w.windowTitle()) + u": "_s +
           (widgets::OffScreenParts(w) + testsupport::CutTexts(w)).join(u", "_s);
}

bool fits(const QWidget& w) {
    return widgets::OffScreenParts(w).isEmpty() && testsupport::CutTexts(w).isEmpty();
}

} // namespace

TEST_F(WindowFit, EveryRegisteredWindowFitsTheScreen) {
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(room.size(), kRoom) << "the screen comes from QT_QPA_PLATFORM (run through ctest)";
    int checked = 0;
    for (const ModuleEntry& entry : ModuleEntries()) {
        if (!dispatcher.isAvailable(entry.id))
            continue;
        SCOPED_TRACE(entry.id.toStdString());
        presenter.boxes.clear();
        QStringList misfits;
        QSet<QWidget*> seen;
        // Modal windows are checked and closed while the opener waits for them.
        const QList<QWidget*> staying = openClosingModals([&] { dispatcher.run(entry.id); },
                                                          [&](QWidget& modal) {
                                                              if (seen.contains(&modal))
                                                                  return;
                                                              seen.insert(&modal);
                                                              if (!fits(modal))
                                                                  misfits.append(describe(modal));
                                                          });
        // Windows that stay open beside the main window, also maximised.
        for (QWidget* w : staying) {
            seen.insert(w);
            if (!fits(*w))
                misfits.append(describe(*w));
            w->showMaximized();
            QApplication::processEvents();
            if (!widgets::OffScreenParts(*w).isEmpty())
                misfits.append(u"maximiert "_s + describe(*w));
            w->showNormal();
            w->hide();
        }
        EXPECT_FALSE(seen.isEmpty())
            << "no window opened; boxes: "
            << presenter.texts(MessagePresenter::Kind::Error).join(u" | "_s).toStdString();
        EXPECT_TRUE(misfits.isEmpty()) << misfits.join(u"\n"_s).toStdString();
        checked += int(seen.size());
    }
    EXPECT_GT(checked, 20);
}

// The host itself: a form designed taller than the screen, below the main
// window, stays there and shows every button; a stored placement off the
// screen's edge is brought back. Any other window gets the same from the helper.
TEST_F(WindowFit, OversizedFormsAreCutToTheScreen) {
    TableFormDecl decl;
    decl.formClass = u"TF_Hoch"_s;
    decl.caption = u"Hoch"_s;
    decl.table = u"TabKunden"_s;
    decl.columns = {{u"K_Nr"_s, u"Nr."_s, 8}};
    decl.fields = {{u"&Name"_s, u"K_Match"_s}};
    decl.buttons = {{u"Extra"_s, {}}};
    decl.minimumSize = {960, 1200};
    dm->TabKunden().open();
    TF_TableForm form(decl, dm->TabKunden(), window.get());
    PlaceBelowMainForm(&form, 0, 0, 0);
    const int top = window->frameGeometry().bottom() + 1;
    form.show();
    QApplication::processEvents();
    EXPECT_TRUE(widgets::OffScreenParts(form).isEmpty())
        << widgets::OffScreenParts(form).join(u", "_s).toStdString();
    EXPECT_EQ(form.frameGeometry().top(), top) << "it stays below the main window";
    EXPECT_LE(form.frameGeometry().bottom(), kRoom.height() - 1);
    form.hide();
    form.move(500, 900);
    form.show();
    QApplication::processEvents();
    EXPECT_TRUE(widgets::OffScreenParts(form).isEmpty());
    form.hide();
    dm->TabKunden().close();

    QWidget tall;
    tall.setMinimumSize(960, 1200);
    tall.resize(960, 1200);
    tall.move(200, 300);
    widgets::KeepOnScreen(tall);
    tall.show();
    QApplication::processEvents();
    EXPECT_TRUE(widgets::OffScreenParts(tall).isEmpty());
    EXPECT_LE(tall.frameGeometry().bottom(), kRoom.height() - 1);
    EXPECT_EQ(tall.x(), 200) << "only moved as far as it must";
}
